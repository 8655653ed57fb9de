#!/usr/bin/env python3
"""Wall time from starting build/vardo on a pseudo-terminal to the title
screen arriving on it (the first frame that shows the main menu), over
several runs on a sample installation.  usage: bench/startup_time.py BUILD_DIR [runs]"""
import os, pty, select, subprocess, sys, tempfile, time, statistics, signal, struct, fcntl, termios

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
tmp = tempfile.mkdtemp()
subprocess.run([f"{build}/vardo-sample", f"{tmp}/bbs"], check=True, stdout=subprocess.DEVNULL)
env = dict(os.environ, TERM="xterm-256color", EZY=f"{tmp}/bbs", PLOVER="1", LANG="C.UTF-8")
times = []
for _ in range(runs):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(f"{build}/vardo", [f"{build}/vardo"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    while b"FIXING-TOOLS" not in seen:
        r, _, _ = select.select([fd], [], [], 5)
        if not r:
            break
        seen += os.read(fd, 65536)
    times.append((time.perf_counter() - start) * 1000)
    os.write(fd, b"\x1b")
    time.sleep(0.12)
    try:
        os.read(fd, 65536)
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
subprocess.run(["rm", "-rf", tmp])
print(f"start to title screen: median {statistics.median(times):.1f} ms, min {min(times):.1f} ms, max {max(times):.1f} ms over {runs} runs")
