#!/usr/bin/env python3
"""Start-up of build/vardo on a pseudo-terminal to the title screen (the
first frame that shows the main menu), over several runs on a sample
installation: the wall time until the frame arrives and the CPU time (user +
system) the program had used by then, read from /proc/PID/schedstat once it
waits for a key.  usage: bench/startup_time.py BUILD_DIR [runs]"""
import os, pty, select, subprocess, sys, tempfile, time, statistics, struct, fcntl, termios

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
tmp = tempfile.mkdtemp()
subprocess.run([f"{build}/vardo-sample", f"{tmp}/bbs"], check=True, stdout=subprocess.DEVNULL)
env = dict(os.environ, TERM="xterm-256color", EZY=f"{tmp}/bbs", PLOVER="1", LANG="C.UTF-8")
walls, cpus = [], []
for _ in range(runs):
    master, slave = pty.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.perf_counter()
    # Started without a Python fork of its own, so the program's CPU time is its own.
    child = subprocess.Popen([f"{build}/vardo"], stdin=slave, stdout=slave, stderr=slave, env=env,
                             start_new_session=True)
    os.close(slave)
    seen = b""
    while b"FIXING-TOOLS" not in seen:
        r, _, _ = select.select([master], [], [], 5)
        if not r:
            break
        seen += os.read(master, 65536)
    walls.append((time.perf_counter() - start) * 1000)
    time.sleep(0.05)  # the frame is out; the program settles into its key wait
    with open(f"/proc/{child.pid}/schedstat") as f:
        cpus.append(int(f.read().split()[0]) / 1e6)
    os.write(master, b"\x1b")
    time.sleep(0.12)
    try:
        os.read(master, 65536)
    except OSError:
        pass
    child.wait()
    os.close(master)
subprocess.run(["rm", "-rf", tmp])
print(f"start to title screen: wall median {statistics.median(walls):.1f} ms (min {min(walls):.1f}), "
      f"CPU median {statistics.median(cpus):.2f} ms (min {min(cpus):.2f}) over {runs} runs")
