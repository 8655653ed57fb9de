// Writes an invented but realistic Ezycom installation with plain host I/O.
#include "sample_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bbsdata/records.h"
#include "sample_archive.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- host output

void WriteHostFile(const fs::path& path, const void* data, size_t size) {
  // O_TRUNC empties a file left by an earlier run, so writing over an old sample leaves no tail of
  // longer content behind.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw SampleError("cannot create " + path.string() + ": " + std::strerror(errno));
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  // write may take fewer bytes than asked for, so p and left move on by what was accepted until
  // nothing is left. Empty data skips the loop and leaves an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    // A signal interrupted the call before it wrote a byte; the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, or the loop could spin without progress.
    if (n <= 0) {
      // Kept before close, which may change errno and so spoil the message.
      const int e = errno;
      ::close(fd);
      throw SampleError("cannot write " + path.string() + ": " + std::strerror(e));
    }
    p += n;
    left -= size_t(n);
  }
  // Some file systems report a failed write only at close, so its result is checked as well.
  if (::close(fd) != 0) throw SampleError("cannot close " + path.string() + ": " + std::strerror(errno));
}

void WriteHostFile(const fs::path& path, const Bytes& b) { WriteHostFile(path, b.data(), b.size()); }
void WriteHostFile(const fs::path& path, const std::string& s) { WriteHostFile(path, s.data(), s.size()); }

template <size_t N>
void WriteHostFile(const fs::path& path, const RecordBytes<N>& r) {
  // Writes all N bytes of the record, unused ones included, so the file's size is the record's
  // size.
  WriteHostFile(path, r.data(), N);
}

template <size_t N>
void Append(Bytes& out, const RecordBytes<N>& r) {
  // Records lie back to back without separators, so a record's place in the file is its number.
  // Callers therefore append blank records for free numbers too; leaving one out would shift those
  // after it.
  out.insert(out.end(), r.bytes.begin(), r.bytes.end());
}

// A file of the listed size that takes no disk space.
void WriteSparseFile(const fs::path& path, int32_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw SampleError("cannot create " + path.string() + ": " + std::strerror(errno));
  // ftruncate stretches the empty file to size with a hole that reads as zeros. The result is kept
  // so that the descriptor is closed before the throw.
  const bool ok = ::ftruncate(fd, size) == 0;
  ::close(fd);
  if (!ok) throw SampleError("cannot size " + path.string());
}

void MakeDirectories(const fs::path& p) {
  std::error_code ec;
  // A directory that is already there is no error, so a sample can be written over an old one and
  // several callers may ask for the same directory.
  fs::create_directories(p, ec);
  if (ec) throw SampleError("cannot create directory " + p.string() + ": " + ec.message());
}

// ---------------------------------------------------------------- small helpers

// Deterministic, so every run writes the same installation.
struct Rng {
  // The whole state is one number, so equal seeds give equal draws. One draw more or less in a
  // function changes what follows from the same generator.
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // Drops the low eight bits, which repeat in short cycles in a generator of this kind. Results
    // run from 0 to 16,777,215.
    return state >> 8;
  }
  // Both ends are included: Range(10, 99) is 10 plus a remainder of 0 to 89. hi must not be below
  // lo; with hi = lo - 1 the remainder would be taken by zero.
  int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
  // The table is taken as an array reference so that its length comes from its type. An entry that
  // stands twice in a table is picked twice as often.
  template <size_t N>
  const char* Pick(const char* const (&table)[N]) {
    return table[Next() % N];
  }
};

uint16_t PackDate(int year, int month, int day) {
  // The year counted from 1980 lies from bit 9 up, the month and the day, both counted from 0,
  // below it. For 20 May 1996 that is 16 * 512 + 4 * 32 + 19 = 8339. Years from 1980 to 2107 fit.
  return uint16_t(((year - 1980) << 9) | ((month - 1) << 5) | (day - 1));
}

// DOS date and time in one long: date in the high word.
int32_t PackDateTime(int year, int month, int day, int hour, int minute) {
  // Hours start at bit 11 and minutes at bit 5, and the seconds stay 0: 18:30 gives 18 * 2048 + 30
  // * 32 = 37824.
  const uint32_t time = uint32_t((hour << 11) | (minute << 5));
  // The shift is done unsigned because dates from 2044 on reach the top bit of the long.
  return int32_t((uint32_t(PackDate(year, month, day)) << 16) | time);
}

std::string Number(long v) { return std::to_string(v); }

std::string ZeroFill(long v, int width) {
  // Pads but does not cut: 12 at width 5 becomes "00012", while a number of six digits keeps them
  // all.
  std::string s = std::to_string(v);
  while (int(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// ---------------------------------------------------------------- invented content

const char* const FirstNames[] = {"Orla",   "Bastian", "Corin",  "Delia",  "Emrys",  "Fenna",  "Gideon", "Hester",
                                  "Ivo",    "Juno",    "Kester", "Linnea", "Magnus", "Nerys",  "Oswin",  "Petra",
                                  "Quill",  "Rowena",  "Silas",  "Tamsin", "Ulric",  "Verity", "Wendel", "Xanthe",
                                  "Yorick", "Zelda",   "Anselm", "Briony", "Casper", "Dagny"};
const char* const LastNames[] = {"Fenwick",  "Harrowgate", "Quenby",   "Ashdown",  "Brackley", "Colquhoun", "Dunmore",
                                 "Elsworth", "Farthing",   "Gorringe", "Hollis",   "Ingleby",  "Jessop",    "Kettering",
                                 "Lathbury", "Mossop",     "Netherby", "Ormerod",  "Pennock",  "Rudge",     "Stannard",
                                 "Thwaite",  "Underhill",  "Varley",   "Wetherell"};
const char* const Handles[] = {"Moss",      "Byteweaver", "Nightowl",  "Tinker",     "Pathfinder", "Cobalt",  "Lantern",
                               "Driftwood", "Quasar",     "Marmalade", "Gearbox",    "Sparrow",    "Nimbus",  "Ratchet",
                               "Zephyr",    "Kilobaud",   "Wombat",    "Periwinkle", "Flux",       "Haystack"};
const char* const Places[] = {"Tarrow Falls", "Upper Brindle", "Kessock Bay",   "Millhaven",      "Owlcote",
                              "Pennymoor",    "Ravensby",      "Saltmarsh End", "Thornbury Vale", "Wickham Cross",
                              "Ashgrove",     "Beckfield",     "Coldharbour",   "Dunstan Heath",  "Elmstead"};
const char* const Comments[] = {"Likes door games",
                                "Asked about a faster modem",
                                "Runs a point system",
                                "Regular uploader",
                                "Helps new users",
                                "Wants more MOD files",
                                "Validated by phone",
                                "",
                                "Sends good bug reports",
                                "Moved from the old board",
                                "",
                                ""};

// One kind of file area. AreaName, AreaDirectory and WriteFileAreasAndPaths pick the row by (area
// - 1) modulo the table's length, so the three agree on an area's theme.
struct AreaTheme {
  const char* name;
  // At most eight characters, because it becomes a DOS directory name as it stands; the length
  // check in WriteSampleInstallation counts on eight.
  const char* dir;
  // Index into the names in WriteFileGroups; number 5 is free there, and no row uses it.
  uint8_t group;
};
// The first row belongs to area 1, whose path takes the uploads, and CONFIG.EZY names
// FILES\UPLOADS as well, so that row has to stay first.
const AreaTheme FileAreaThemes[] = {
    {"Uploads Awaiting Check", "UPLOADS", 0},
    {"Archivers & Packers", "ARCHIVE", 1},
    {"Disk & File Utilities", "DISKUTIL", 1},
    {"CD-ROM: Shareware Vault", "VAULT", 1},
    {"Communications Programs", "COMMS", 1},
    {"BBS Software & Doors", "BBSDOORS", 1},
    {"Sysop Utilities", "SYSOP", 1},
    {"Text Editors", "EDITORS", 4},
    {"Programming: Pascal", "PASCAL", 4},
    {"Programming: C & C++", "CPROG", 4},
    {"Programming: Assembler", "ASM", 4},
    {"Arcade Games", "ARCADE", 2},
    {"Adventure & Role Playing", "ADVENT", 2},
    {"Strategy & Board Games", "STRATEGY", 2},
    {"Puzzles & Card Games", "PUZZLES", 2},
    {"GIF Pictures", "GIF", 3},
    {"Fractals & Ray Tracing", "FRACTAL", 3},
    {"Fonts & Clip Art", "FONTS", 3},
    {"MOD Music & Trackers", "MODS", 6},
    {"Sound Card Utilities", "SNDUTIL", 6},
    {"Virus Scanners", "ANTIVIR", 1},
    {"Windows 3.x Utilities", "WINUTIL", 1},
    {"OS/2 Programs", "OS2", 1},
    {"Business & Finance", "BUSINESS", 7},
    {"Education & Science", "EDUCATE", 7},
    {"Ham Radio", "HAMRADIO", 7},
    {"Electronic Magazines", "EZINES", 7},
    {"Nodelists & Net Info", "NODELIST", 0},
    {"Local Authors", "LOCAL", 0},
    {"Sysop's Picks", "PICKS", 0},
};
// Taken from the table itself, so added rows move the area where names start to repeat. With 30
// rows that is area 31.
constexpr int FileAreaThemeCount = int(sizeof FileAreaThemes / sizeof FileAreaThemes[0]);

struct FileTheme {
  const char* stem;  // at most 5 characters, distinct
  const char* ext;
  const char* title;
  // Further lines of the description. An empty string ends them, so a theme with two lines has its
  // empty one last.
  const char* more[3];
};
// Any 30 entries in a row of one area go through all the rows once. With distinct stems, the first
// 30 names of an area therefore differ whatever two digits are drawn for them.
const FileTheme FileThemes[] = {
    {"ZAPAR",
     ".ZIP",
     "ZapArc - the small fast archiver",
     {"Packs, lists and tests archives", "Runs on an 8088 with 256K", "Freeware"}},
    {"QCOPY",
     ".ZIP",
     "QuikCopy disk duplicator",
     {"Copies 360K to 1.44M disks in one pass", "Formats on the fly", "Shareware, $15"}},
    {"DSORT",
     ".ARJ",
     "DirSort: sorts directories in place",
     {"By name, date, size or extension", "Works on floppies and hard disks", ""}},
    {"TTERM",
     ".ZIP",
     "TinyTerm terminal program",
     {"ANSI, Avatar and VT100 emulation", "Built-in transfer protocols", "Dialing directory with 200 entries"}},
    {"MRUN",
     ".LZH",
     "MailRun offline mail reader",
     {"Reads QWK and Blue Wave packets", "Full-screen reply editor", "Taglines and quoting"}},
    {"GLYPH", ".ZIP", "Glyph font editor for VGA", {"Edit the 8x16 screen font", "Saves as COM loaders", ""}},
    {"STARB",
     ".ZIP",
     "Starbound space trading door",
     {"Up to 250 players", "Daily turns, team play", "Registered for this BBS"}},
    {"KNOTS", ".ZIP", "Knots: a rope puzzle game", {"120 levels, VGA graphics", "Mouse or keyboard", ""}},
    {"PIXEL",
     ".ZIP",
     "PixelPad paint program",
     {"256 colours, 320x200 and 640x480", "Loads and saves GIF and PCX", "Zoom, fill and gradient tools"}},
    {"FRACT",
     ".ZIP",
     "FractWorks fractal generator",
     {"Mandelbrot, Julia and Newton sets", "Colour cycling", "Needs a 386 and VGA"}},
    {"TRACK",
     ".ARJ",
     "TrackMaster 4-channel player",
     {"Plays MOD, S3M and 669 files", "Sound card or PC speaker", "Oscilloscope view"}},
    {"VSCAN",
     ".ZIP",
     "VirScan resident scanner",
     {"Checks every program you run", "Updated signature file inside", "Uses 6K of memory"}},
    {"EDLIN",
     ".ZIP",
     "EdLine programmer's editor",
     {"Multiple windows, macros", "Syntax colours for Pascal and C", "Edits files up to 16 MB"}},
    {"PASLB",
     ".ZIP",
     "PasLib units for Turbo Pascal",
     {"Windows, menus, mouse and EMS", "Full source code included", "Public domain"}},
    {"CTOOL",
     ".ZIP",
     "CTools library for C compilers",
     {"String, date and file routines", "Large and small memory models", ""}},
    {"ASMKT", ".LZH", "AsmKit: macros for assembler", {"Structured IF/WHILE macros", "DOS and BIOS call wrappers", ""}},
    {"LEDGR",
     ".ZIP",
     "Ledger home accounts",
     {"Budgets, reports, cheque printing", "Imports bank statements", "Shareware, $25"}},
    {"STARS",
     ".ZIP",
     "StarMap planetarium",
     {"9000 stars, planets and comets", "Any date from 4000 BC", "Printable charts"}},
    {"QSLOG",
     ".ZIP",
     "QSL Logger for radio amateurs",
     {"Logs contacts, prints QSL cards", "Grid square calculator", ""}},
    {"ZINE4",
     ".TXT",
     "The Modem Gazette, issue 4",
     {"News from the local boards", "Interview with a sysop", "Letters page"}},
    {"NODES",
     ".ARJ",
     "TaraNet nodelist, this week",
     {"Raw nodelist with segment files", "Compile with your nodelist tool", ""}},
    {"DOORK",
     ".ZIP",
     "DoorKit for BBS door authors",
     {"Handles door files of most BBSes", "FOSSIL and local modes", "Example door in Pascal"}},
    {"BKUP",
     ".ZIP",
     "BackUp Buddy",
     {"Compressed backups to floppies", "Full, incremental, differential", "Restores single files"}},
    {"WINCL", ".ZIP", "WinClock for Windows 3.1", {"Analogue clock with alarms", "Shows free memory", ""}},
    {"OS2MN", ".ZIP", "OS/2 Monitor", {"Shows threads and CPU load", "PM program", ""}},
    {"CLIPS", ".ZIP", "ClipArt collection: animals", {"150 pictures in PCX format", "Black and white", ""}},
    {"CHESS",
     ".EXE",
     "Chess Master's Apprentice",
     {"Ten levels, opening book", "Self-extracting archive", "Takes back moves"}},
    {"MAZE3", ".ZIP", "Maze 3D: find the way out", {"Random mazes each game", "Needs EGA or VGA", ""}},
    {"TYPER", ".ZIP", "Typer: touch typing tutor", {"Lessons for QWERTY and Dvorak", "Speed and accuracy charts", ""}},
    {"UNPAK", ".EXE", "UnPak: opens nine archive kinds", {"ZIP, ARJ, LZH, ARC and more", "Self-extracting", ""}},
};
constexpr int FileThemeCount = int(sizeof FileThemes / sizeof FileThemes[0]);

// Colour codes the BBS shows and the program strips for display.
const char* const TitleColours[] = {"|0F", "|0E", "|0B", "@X0F", "@X1E", "|B", "", "|0A"};
// The empty strings stand for lines without a colour; being two of eight, they turn up in about a
// quarter of the lines.
const char* const LineColours[] = {"|07", "@X07", "|03", "", "", "|R", "@X0B", "|09"};

struct MessageTheme {
  const char* name;
  uint8_t group;
};
const MessageTheme MessageAreaThemes[] = {
    {"Local: General Chatter", 0},
    {"Local: Sysop Requests", 0},
    {"Local: Buy & Sell", 0},
    {"Local: Computer Help", 0},
    {"Netmail", 2},
    {"TaraNet: Sysops", 4},
    {"TaraNet: Ezycom Support", 1},
    {"TaraNet: Modems", 1},
    {"TaraNet: Programming", 1},
    {"TaraNet: Games", 1},
    {"TaraNet: Ham Radio", 1},
    {"TaraNet: Music", 1},
    {"Local: New Users", 0},
    {"Local: Door Games", 0},
    {"TaraNet: File Announce", 1},
    {"Local: Jokes", 0},
    {"TaraNet: OS/2", 1},
    {"Local: Suggestions", 0},
};
// Message areas past this number take the same names again with a number behind them.
constexpr int MessageAreaThemeCount = int(sizeof MessageAreaThemes / sizeof MessageAreaThemes[0]);

const char* const Subjects[] = {"Welcome to the board!",
                                "Modem drops carrier at 9600",
                                "Looking for a Pascal unit",
                                "Door game scores",
                                "New files this week",
                                "Re: Best archiver?",
                                "Selling a 14.4 modem",
                                "Upload ratio question",
                                "Meeting on Saturday",
                                "Re: Nodelist update",
                                "Help with IRQ settings",
                                "Thanks for the files",
                                "Chat hours",
                                "Re: Re: Sound card drivers",
                                "Bug in the message editor",
                                "Anyone running OS/2?"};
const char* const MessageLines[] = {"Hi all,",
                                    "I have been trying this for a week now.",
                                    "Does anyone know how to fix it?",
                                    "Thanks in advance.",
                                    "See you online.",
                                    "It works fine here with the new settings.",
                                    "Check the files area, it was uploaded yesterday."};

// ---------------------------------------------------------------- the layout

struct Layout {
  // Absolute and normalized. It is the root of what is written; the records hold paths under dos
  // instead.
  fs::path host;    // the system directory on the host
  // The closing backslash lets Dos simply join the two parts; WriteSampleInstallation adds it when
  // the caller's path lacks it.
  std::string dos;  // its DOS form, ending with "\"
  SampleOptions o;
  // Entry i belongs to user i + 1. There is at least one name even for an installation of no
  // users, so code that draws a name has something to draw from.
  std::vector<std::string> userNames;

  // Turns a relative path with backslashes into a host path piece by piece, since a backslash is
  // an ordinary character in a Linux file name. "FILES\GIF\" becomes host/FILES/GIF.
  fs::path Host(const std::string& rel) const {
    fs::path p = host;
    size_t start = 0;
    while (start < rel.size()) {
      size_t end = rel.find('\\', start);
      if (end == std::string::npos) end = rel.size();
      // Empty pieces are skipped, so a doubled or closing backslash adds nothing.
      if (end > start) p /= rel.substr(start, end - start);
      start = end + 1;
    }
    return p;
  }
  // rel must not begin with a backslash, as dos already ends with one. The same rel given to Host
  // names the same place on disk, which keeps records and directories in agreement.
  std::string Dos(const std::string& rel) const { return dos + rel; }
};

// A DOS path into a String[60] field; a cut path would point elsewhere.
template <size_t N>
void SetPath(RecordBytes<N>& r, size_t off, size_t cap, const std::string& path) {
  // Throws instead of cutting. The size is checked against cap, the characters the field holds,
  // not against the bytes it takes up in the record.
  if (path.size() > cap)
    throw SampleError("the DOS path " + path + " is longer than the " + Number(long(cap)) +
                      " characters the BBS's records hold; use a shorter directory or --dos-dir "
                      "with a drive mapped by VARDO_DRIVE_<letter>");
  r.SetStr(off, cap, path);
}

// Steps through both name tables by different strides. i = 1 takes first name 7 and last name 11,
// "Hester Ingleby"; i = 30 is back at "Orla", but with surname (330 + 1) % 25 = 6, "Orla Dunmore".
std::string UserName(int i) {  // i from 0
  const int nf = int(sizeof FirstNames / sizeof FirstNames[0]);
  const int nl = int(sizeof LastNames / sizeof LastNames[0]);
  // WriteConstant stores this name as well, so the two have to change together.
  if (i == 0) return "Orla Fenwick";
  std::string name = std::string(FirstNames[(i * 7) % nf]) + " " + LastNames[(i * 11 + i / nf) % nl];
  // With 30 first and 25 last names the number is added from i = 375 on, before the pairs start to
  // repeat, so names stay distinct for any number of users.
  if (i >= nf * nl / 2) name += " " + Number(i);
  return name;
}

// The first 30 areas have the plain names of their themes. Area 31 takes the first theme again as
// "Uploads Awaiting Check #2".
std::string AreaName(int area) {
  const AreaTheme& t = FileAreaThemes[(area - 1) % FileAreaThemeCount];
  if (area <= FileAreaThemeCount) return t.name;
  const std::string suffix = " #" + Number((area - 1) / FileAreaThemeCount + 1);
  // The theme's name is cut and the number is not, so names stay distinct within 30 characters.
  // Area 65535 ends in " #2185", which leaves 24 for the name.
  return Cut(t.name, 30 - suffix.size()) + suffix;
}

// The number keeps later directories apart where themes repeat: area 31 gets "UPL00031". Three
// letters and five digits make the eight characters DOS allows, up to area 65535.
std::string AreaDirectory(int area) {
  const AreaTheme& t = FileAreaThemes[(area - 1) % FileAreaThemeCount];
  if (area <= FileAreaThemeCount) return t.dir;
  return Cut(t.dir, 3) + ZeroFill(area, 5);
}

// The directory a path number names, relative to the system directory.
std::string PathDirectory(int path, int fileAreas) {
  // One path lies under CDROM, the others under FILES. Which one depends on the number of areas,
  // so callers must pass the installation's full count, or the records and the disk would name
  // different directories. The result ends with a backslash so that a file name can follow.
  if (path == SampleCdRomPath(fileAreas)) return "CDROM\\" + AreaDirectory(path) + "\\";
  return "FILES\\" + AreaDirectory(path) + "\\";
}

// ---------------------------------------------------------------- configuration

void WriteConfig(const Layout& L) {
  // One buffer of the file's full size, filled by byte offset. A text field takes one byte more
  // than its length: the paths at 330, 391, 452 and 513 hold 60 characters and lie 61 bytes apart.
  RecordBytes<6144> c;
  c.SetStr(0, 8, "1.48");
  // The paths are built from the same relative names as the directories made in
  // WriteSampleInstallation, and the base directories come from shared constants, so the
  // configuration points at what is on disk.
  SetPath(c, 86, 60, L.Dos("LOGS\\"));
  SetPath(c, 330, 60, L.Dos("MAIL\\NETMAIL\\"));
  SetPath(c, 391, 60, L.Dos("NODELIST\\"));
  SetPath(c, 452, 60, L.Dos(std::string(SampleMessageBaseDir) + "\\"));
  SetPath(c, 513, 60, L.Dos(std::string(SampleFileBaseDir) + "\\"));
  SetPath(c, 635, 60, L.Dos("MAIL\\OUTBOUND\\"));
  SetPath(c, 696, 60, L.Dos("TEMP\\"));
  SetPath(c, 757, 60, L.Dos(std::string(SampleUserBaseDir) + "\\"));
  SetPath(c, 1001, 60, L.Dos("FILEMNT\\"));
  SetPath(c, 1062, 60, L.Dos("MAIL\\ATTACH\\"));
  SetPath(c, 1123, 60, L.Dos("SOUND\\"));
  SetPath(c, 1184, 60, L.Dos("INDEX\\"));
  c.SetStr(1245, 15, "");
  c.SetStr(1277, 15, "");
  c.SetStr(1293, 8, "NEWUSER");
  c.SetByte(1302, 1);
  SetPath(c, 1306, 60, L.Dos("MAIL\\INBOUND\\"));
  SetPath(c, 1367, 60, L.Dos("MAIL\\OUTBOUND\\"));
  SetPath(c, 1428, 60, L.Dos("FILES\\UPLOADS\\"));
  SetPath(c, 1489, 60, L.Dos("TEMP\\EZYSWAP.SWP"));
  SetPath(c, 1550, 60, L.Dos("NODES\\"));
  c.SetStr(1611, 2, "[]");
  c.SetByte(1614, 5);  // inactivity minutes
  c.SetByte(1615, 5);
  c.SetByte(1616, 10);                                            // login minutes
  c.SetByte(1619, 1);                                             // shell swap
  c.SetByte(1620, 1);                                             // high bit
  c.SetByte(1623, 1);                                             // fast logon
  c.SetByte(1626, 1);                                             // ask phone
  c.SetByte(1627, 1);                                             // ask colour
  c.SetByte(1628, 1);                                             // ask alias
  c.SetByte(1629, 1);                                             // ask birth date
  c.SetByte(1631, 1);                                             // direct video
  c.SetByte(1632, 0);                                             // snow check
  c.SetByte(1634, 3);                                             // screen blank minutes
  // Nine neighbouring bytes, 1636 to 1644, get the same value.
  for (size_t off = 1636; off <= 1644; ++off) c.SetByte(off, 2);  // ask the user
  c.SetStr(1646, 14, "(###) ###-####");
  c.SetStr(1783, 60, "Please wait, the sysop is shelling to DOS...");
  c.SetStr(1844, 60, "Back from DOS, thank you for waiting.");
  c.SetStr(1905, 60, "Press [Enter] to continue");
  c.SetStr(1966, 60, "The sysop would like to chat with you.");
  c.SetStr(2027, 60, "[N]onstop, [S]top, [T]ag files or [Enter] for more");
  c.SetStr(2088, 79, " F1 Help  F2 Chat  F3 Printer  F4 Info  F7 Toggle  F10 Exit");
  c.SetStr(2168, 79, " Alt-H Hangup  Alt-J Shell  Alt-L Lockout  Alt-S Security");
  c.SetStr(2332, 60, "Chat ended, back to the BBS.");
  c.SetStr(2637, 60, "Loading, please wait...");
  c.SetWord(2820, 10);  // new user security
  c.SetWord(2822, 5);   // logon security
  c.SetByte(2828, 4);   // minimum password length
  c.SetByte(2829, 15);
  c.SetByte(2830, 1);
  c.SetByte(2831, 14);
  c.SetByte(2832, 11);
  c.SetByte(2833, 1);
  c.SetByte(2834, 7);
  c.SetByte(2837, 3);
  c.SetByte(2838, 1);
  c.SetByte(2839, 1);  // printer port
  c.SetByte(2840, 3);  // password tries
  c.SetStr(2841, 8, "MAIN");
  c.SetWord(2850, 0);
  c.SetWord(2852, 1439);
  c.SetWord(2854, 1);
  c.SetLong(2858, 1200);
  c.SetWord(2862, 2400);
  c.SetWord(2864, 300);
  c.SetStr(2874, 5, " > ");
  c.SetByte(2888, 15);
  c.SetByte(2889, 1);
  c.SetByte(2890, 3);
  c.SetByte(2891, 2);
  c.SetByte(2892, 20);
  // Seven words for the start and seven for the end, one per day of the week, in minutes since
  // midnight: 1080 and 1320.
  for (int d = 0; d < 7; ++d) {
    c.SetWord(2893 + 2 * d, 18 * 60);  // paging from 18:00
    c.SetWord(2935 + 2 * d, 22 * 60);  // to 22:00
  }
  c.SetWord(2909, 100);
  c.SetWord(2911, 10);
  c.SetWord(2913, 100);
  c.SetByte(2934, 7);
  c.SetStr(2977, 60, "DOOR.BAT *N");
  c.SetStr(3587, 40, "Hello, I am here.");
  c.SetByte(4019, 45);  // longest description line
  c.SetByte(4020, 10);
  c.SetByte(4041, 1);
  c.SetByte(4042, 1);
  c.SetByte(4044, 1);
  c.SetByte(4049, '*');
  c.SetStr(4052, 1, "[");
  c.SetStr(4054, 1, "]");
  c.SetWord(4290, 0x0003);
  c.SetByte(4292, 0x1F);
  c.SetByte(4293, 0x3B);
  c.SetByte(4294, 0x5D);
  c.SetByte(4295, 0x7E);
  c.SetByte(4296, 0x00);
  // An empty relative path gives the system directory itself.
  SetPath(c, 4301, 60, L.Dos(""));
  c.SetStr(4362, 35, "Sysop");
  c.SetByte(4398, 1);
  SetPath(c, 4400, 60, L.Dos("FILESEC\\"));
  c.SetByte(4462, 1);
  c.SetWord(4466, 20);
  c.SetStr(4723, 60, "");
  c.SetStr(4784, 50, "Bramblewood Junction - the friendly board");
  c.SetWord(4867, 100);

  // Written before the log path changes below, so the common configuration keeps LOGS itself.
  WriteHostFile(L.Host("CONFIG.EZY"), c);
  if (L.o.node > 1) {
    // A node of its own keeps its log apart.
    SetPath(c, 86, 60, L.Dos("LOGS\\NODE" + Number(L.o.node) + "\\"));
    // The same buffer is written again, so CONFIG.N differs from CONFIG.EZY in the log path alone.
    // For node 1 there is no second file.
    WriteHostFile(L.Host("CONFIG." + Number(L.o.node)), c);
  }
}

void WriteConstant(const Layout& L) {
  RecordBytes<2688> k;  // the record, free bytes, then the compression record at 2048
  k.SetStr(0, 8, "1.48");
  k.SetStr(9, 40, "Bramblewood Junction BBS");
  k.SetStr(50, 35, "Orla Fenwick");
  k.SetStr(86, 35, "Moss");
  k.SetStr(122, 35, "Tarrow Falls, Kessock Bay");
  k.SetByte(158, 1);
  // Both counts include free areas, because MESSAGES.EZY and FILES.EZY hold a blank record for
  // each of those.
  k.SetWord(159, uint16_t(L.o.messageAreas));
  k.SetWord(161, uint16_t(L.o.fileAreas));
  k.SetWord(163, 1);
  k.SetWord(165, 2);
  k.SetWord(167, 2);
  k.SetByte(169, 5);
  k.SetLong(170, 2000);
  k.SetWord(174, 4096);
  k.SetByte(176, 3);
  k.SetByte(177, 20);
  k.SetByte(178, 3);
  k.SetWord(179, 14);
  k.SetWord(181, 0x0001);
  k.SetWord(185, 200);
  k.SetStr(187, 8, "BRAMBLE");
  k.SetWord(196, 500);
  k.SetWord(198, 1);
  k.SetWord(402, 30);
  // Nine is the number of records in FILEGRP.EZY, FileGroupCount below; without that file the word
  // is 0.
  k.SetWord(404, L.o.fileGroups ? 9 : 0);
  k.SetByte(406, 14);
  k.SetByte(407, 5);
  k.SetStr(408, 5, " > ");
  k.SetByte(415, 1);
  k.SetWord(418, 2048);
  k.SetByte(420, 14);
  k.SetWord(421, 2);
  // Main address and a second network.
  k.SetWord(423, 3);
  k.SetWord(425, 772);
  k.SetWord(427, 140);
  k.SetWord(431, 88);
  k.SetWord(433, 12);
  k.SetWord(435, 7);
  k.SetStr(679, 20, "taranet");
  k.SetStr(700, 20, "hobbynet");
  k.SetWord(1351, 5);
  k.SetByte(1415, 'B');
  k.SetWord(1447, 17);
  k.SetStr(1575, 15, "BRAMBLE");
  k.SetStr(1591, 15, "");
  k.SetWord(1607, 5);
  WriteHostFile(L.Host("CONSTANT.EZY"), k);
}

void WriteModem(const Layout& L) {
  RecordBytes<1024> m;
  m.SetStr(0, 20, "Fastlink 28800 V.34");
  m.SetWord(21, 1);
  m.SetLong(23, 57600);
  m.SetByte(27, 1);
  m.SetByte(28, 0);
  m.SetByte(29, 0);
  m.SetStr(30, 10, "OK");
  m.SetStr(41, 10, "RING");
  m.SetByte(52, 3);
  m.SetStr(53, 60, "ATZ|");
  m.SetStr(114, 60, "AT&C1&D2S0=0M0|");
  m.SetStr(175, 20, "ATH1M0|");
  m.SetStr(196, 20, "ATA|");
  m.SetStr(217, 20, "NO CARRIER");
  m.SetStr(238, 15, "+FCON");
  m.SetWord(254, 0);
  m.SetWord(256, 1439);
  m.SetByte(258, 10);
  m.SetByte(259, 1);
  m.SetByte(260, 0);
  m.SetByte(261, 1);
  // The index of a speed is its place in the three tables filled below, so the order matters.
  const long bauds[] = {300, 1200, 2400, 4800, 7200, 9600, 12000, 14400, 16800, 19200, 21600, 24000, 26400, 28800};
  const int nb = int(sizeof bauds / sizeof bauds[0]);
  // Three tables run side by side with steps of 2, 4 and 21 bytes. For the last of the 14 speeds,
  // i = 13, the values go to 289, 359 and 668, the text being "CONNECT 28800"; that leaves the
  // rest of the 1024 bytes alone.
  for (int i = 0; i < nb; ++i) {
    m.SetWord(263 + 2 * size_t(i), uint16_t(90 + i / 3));
    m.SetLong(307 + 4 * size_t(i), int32_t(bauds[i]));
    m.SetStr(395 + 21 * size_t(i), 20, "CONNECT " + Number(bauds[i]));
  }
  WriteHostFile(L.Host("MODEM.EZY"), m);
  // As with CONFIG, the common file is written first, and the node's own file repeats it with
  // another node number at 21.
  if (L.o.node > 1) {
    m.SetWord(21, uint16_t(L.o.node));
    WriteHostFile(L.Host("MODEM." + Number(L.o.node)), m);
  }
}

// ---------------------------------------------------------------- groups

void WriteGroups(const fs::path& file, const char* const* names, const uint16_t* security, int count) {
  // names and security run in parallel and must both have count entries; a group's number is its
  // index in them.
  Bytes out;
  for (int i = 0; i < count; ++i) {
    GroupRecord g;
    // An empty name marks a free group. Its record stays blank but is still appended, so the
    // groups after it keep their numbers.
    if (names[i][0] != 0) {
      g.setGroupName(names[i]);
      g.SetWord(31, security[i]);
      // The age of 18 hangs on the word in the name, so renaming such a group can drop it.
      if (std::strstr(names[i], "Adult")) g.SetByte(41, 18);
    }
    Append(out, g);
  }
  WriteHostFile(file, out);
}

void WriteFileGroups(const Layout& L) {
  // The order gives the group numbers that FileAreaThemes and WriteFileAreasAndPaths use. The
  // empty name at 5 is FreeFileGroup, and the length is FileGroupCount, so a change here has to
  // reach those constants and WriteConstant too.
  const char* const names[] = {"All File Areas", "Utilities",        "Games",      "Graphics", "Programming", "",
                               "Sound & Music",  "Documents & Text", "Adults Only"};
  const uint16_t security[] = {5, 5, 10, 10, 10, 0, 10, 5, 50};
  WriteGroups(L.Host("FILEGRP.EZY"), names, security, 9);
}

void WriteMessageGroups(const Layout& L) {
  // Number 3 is left free, so this list has a gap too, and "Sysops Only" keeps number 4.
  const char* const names[] = {"Local Areas", "TaraNet Echoes", "Netmail", "", "Sysops Only"};
  const uint16_t security[] = {5, 10, 20, 0, 100};
  WriteGroups(L.Host("MSGGRP.EZY"), names, security, 5);
}

// ---------------------------------------------------------------- planted findings

// Where the planted findings go: areas 10 to 17, clear of the areas with
// special cases of their own (1 to 7) and of the free area 15, and entries 1,
// 2 and 4, none of which is deleted, offline or listed in the upload path.
constexpr int PlantFileArea = 10;   // MISSING, SIZE, BACK; an unlisted file in its path
constexpr int PlantDateArea = 11;   // FUTURE (file date, arrival date), TEXT
constexpr int PlantPathArea = 12;   // NOPATH: path 0, a free path, beyond the end
constexpr int PlantNoDirPath = 13;  // NODIR
constexpr int PlantAreaPathZero = 14, PlantAreaPathFree = 16, PlantAreaPathBeyond = 17;  // AREAPATH
constexpr int PlantGroupFree = 14, PlantGroupBeyond = 16;                                // GROUP
// The position in this list picks the fault in PlantFor, so the order counts. An area with fewer
// than five files gets fewer faults: with two files, entry 1 is the only one reached.
constexpr int PlantEntries[] = {1, 2, 4};
constexpr int FreePath = 15;       // SampleFileAreaIsFree(15): its path record is free too
// Numbers run from 0 to 8, so 9 itself is the first one without a record and serves as the planted
// group past the end.
constexpr int FileGroupCount = 9;  // records of FILEGRP.EZY
constexpr int FreeFileGroup = 5;
// Unlisted files: the writer's own names always carry digits.
constexpr const char* UnlistedUpload = "NEWUPLD.ZIP";
// Without a digit the name cannot equal one from the lists, which get at least two digits, so the
// file stays unlisted whatever is drawn.
constexpr const char* UnlistedFile = "UNLISTED.ZIP";
// DOS line ends and a closing 0x1A, the DOS end-of-file character, as in text files of the time.
constexpr const char* UnlistedDescription =
    "UNLISTED v1.0 - a file put here from the\r\n"
    "Linux side, with its own FILE_ID.DIZ\r\n"
    "\x1A";

// Set for entries whose file is not on disk. Place follows it and, for names listed twice in a
// shared path, also changes it.
constexpr uint8_t OfflineBit = 0x04;  // of a file-list entry

// What is wrong with one entry. It is finer than the kind of finding: two sorts of date and three
// sorts of path number are planted differently but reported as one kind each.
enum class EntryPlant { None, Missing, Size, Back, FileDate, ArrivalDate, Text, PathZero, PathFree, PathBeyond };

// Path 1 (the upload path) and the shared path hold files of many areas, so
// the same name can be listed there twice; every other path holds the files
// of its own area only, whose names differ.
bool IsSharedPath(const Layout& L, int path) { return path == 1 || path == L.o.sharedPath; }

// Tells whether this is the path whose record is written while its directory is left out. With
// fewer than 13 areas there is no such path, and so no finding.
bool IsNoDirPlant(const Layout& L, int path) {
  return L.o.plantFindings && path == PlantNoDirPath && path <= L.o.fileAreas;
}

// A used path whose directory the writer makes.
bool PathHasDirectory(const Layout& L, int path) {
  // Asked before each write into a path directory, so entries that point to path 0, a free path or
  // one past the end put nothing on disk.
  return path >= 1 && path <= L.o.fileAreas && !SampleFileAreaIsFree(path) && !IsNoDirPlant(L, path);
}

// False for paths 2, 7, 12 and so on. The path record and the disk both ask here, so a record
// names a FILES.BBS exactly where one belongs.
bool PathHasFilesBbs(int path) { return path % 5 != 2; }

// A path number past the end of FILEPATH.EZY; 0 when none fits in a word.
int PathBeyondTheEnd(const Layout& L) { return L.o.fileAreas < 65535 ? L.o.fileAreas + 1 : 0; }

// Decides from area and entry number alone, without a random draw, so planting does not disturb
// the rest of the contents. Area 10, entry 2 is found at k = 1 and gets Size.
EntryPlant PlantFor(const Layout& L, int area, int j) {
  if (!L.o.plantFindings) return EntryPlant::None;
  const int* at = std::find(std::begin(PlantEntries), std::end(PlantEntries), j);
  if (at == std::end(PlantEntries)) return EntryPlant::None;
  const size_t k = size_t(at - std::begin(PlantEntries));
  // In a shared path another area's file of the same name could stand in.
  if (area == PlantFileArea && L.o.diskFiles && !IsSharedPath(L, area))
    return std::array{EntryPlant::Missing, EntryPlant::Size, EntryPlant::Back}[k];
  // The dates and the text offset live in the list files, so these faults are planted even when
  // the path directories stay empty.
  if (area == PlantDateArea) return std::array{EntryPlant::FileDate, EntryPlant::ArrivalDate, EntryPlant::Text}[k];
  // With 65535 areas there is no number past the end, so entry 4 is left as it is.
  if (area == PlantPathArea && !(k == 2 && PathBeyondTheEnd(L) == 0))
    return std::array{EntryPlant::PathZero, EntryPlant::PathFree, EntryPlant::PathBeyond}[k];
  return EntryPlant::None;
}

// FileDate and ArrivalDate share one kind, and the default covers the three path faults. None
// would end there too, so PlantInHeader returns before it calls this.
SampleFindingKind KindOf(EntryPlant p) {
  switch (p) {
    case EntryPlant::Missing: return SampleFindingKind::Missing;
    case EntryPlant::Size: return SampleFindingKind::Size;
    case EntryPlant::Back: return SampleFindingKind::Back;
    case EntryPlant::FileDate:
    case EntryPlant::ArrivalDate: return SampleFindingKind::Future;
    case EntryPlant::Text: return SampleFindingKind::Text;
    default: return SampleFindingKind::NoPath;
  }
}

// The area record's planted faults: its own path and its group bytes.
void PlantInArea(const Layout& L, int area, FileAreaRecord& a, std::vector<SamplePlantedFinding>& planted) {
  if (!L.o.plantFindings) return;
  // -1 stands for no fault, because 0 is itself one of the planted path numbers.
  int path = -1;
  if (area == PlantAreaPathZero) path = 0;
  if (area == PlantAreaPathFree) path = FreePath;
  // PathBeyondTheEnd returns 0 when no number is left, and that would plant path 0 here; hence the
  // test. With 120 areas the number is 121.
  if (area == PlantAreaPathBeyond && PathBeyondTheEnd(L) != 0) path = PathBeyondTheEnd(L);
  if (path >= 0) {
    a.setPathNumber(uint16_t(path));
    SamplePlantedFinding f;
    f.kind = SampleFindingKind::AreaPath;
    f.area = area;
    f.path = path;
    planted.push_back(f);
  }
  // Without FILEGRP.EZY there are no groups to disagree with, so no group fault is planted.
  if (!L.o.fileGroups) return;
  int slot = -1, group = 0;
  // Slot 3 in area 14 and slot 1 in area 16 are ones the normal group rules leave alone, so the
  // planted number replaces no real group. Area 14 thus has two findings, its path and its group,
  // and so has area 16.
  if (area == PlantGroupFree) slot = 3, group = FreeFileGroup;
  if (area == PlantGroupBeyond) slot = 1, group = FileGroupCount;
  if (slot >= 0) {
    a.setGroupNumber(slot, uint8_t(group));
    SamplePlantedFinding f;
    f.kind = SampleFindingKind::Group;
    f.area = area;
    f.group = group;
    planted.push_back(f);
  }
}

// ---------------------------------------------------------------- file base

void WriteFileAreasAndPaths(const Layout& L, std::vector<SamplePlantedFinding>& planted) {
  // Fills FILES.EZY and FILEPATH.EZY together: record area - 1 of one describes the area, the same
  // record of the other its path, since an area's own path has the area's number.
  const int n = L.o.fileAreas;
  Bytes areas, paths;
  areas.reserve(size_t(n) * 128);
  paths.reserve(size_t(n) * 256);
  for (int area = 1; area <= n; ++area) {
    FileAreaRecord a;
    FilePathRecord p;
    // A free number keeps both records blank, and they are appended all the same below the block.
    if (!SampleFileAreaIsFree(area)) {
      const AreaTheme& t = FileAreaThemes[(area - 1) % FileAreaThemeCount];
      a.setAreaName(AreaName(area));
      // Two fixed bits and one of two sort bits: area 3 gets 0x38, area 4 gets 0x34.
      a.SetByte(31, uint8_t(0x10 | 0x20 | (area % 3 == 0 ? 0x08 : 0x04)));  // master list, new files, sort
      if (L.o.fileGroups) {
        a.setGroupNumber(0, t.group);
        // Slot 0 comes from the theme. Area 60 has all three slots filled, as it divides by 5 and
        // by 12; group 8 goes with the age of 18 set below for the same areas.
        if (area % 5 == 0) a.setGroupNumber(1, 7);
        if (area % 12 == 0) a.setGroupNumber(2, 8);
      }
      a.SetByte(38, area % 12 == 0 ? 18 : 0);
      a.SetWord(39, 1);  // uploads land in area 1
      a.setPathNumber(uint16_t(area));
      a.SetWord(43, area == 7 ? 100 : 5);  // list security
      a.SetWord(53, 10);                   // upload security
      a.SetWord(63, 100);                  // sysop security
      a.SetWord(73, area == 1 ? 30 : 0);
      a.SetWord(79, uint16_t(area - 1));
      // Has to follow the path and group settings above, since it overwrites them with the planted
      // values. The path record below keeps the true directory.
      PlantInArea(L, area, a, planted);

      // One relative path serves the DOS form in the record and the host directory made below.
      const std::string dir = PathDirectory(area, n);
      SetPath(p, 0, 60, L.Dos(dir));
      if (PathHasFilesBbs(area)) SetPath(p, 61, 60, L.Dos(dir + "FILES.BBS"));
      p.SetByte(122, 0);
      p.SetWord(123, area == 7 ? 100 : 5);
      p.setOwnNumber(uint16_t(area));
      if (area == 7) p.SetStr(135, 8, "TOOLBOX");
      p.SetByte(144, area % 12 == 0 ? 18 : 0);
      // The three bits are independent, so a path can have several of them.
      uint8_t flags = area == 1 ? 0x08 : 0x00;  // the upload path adopts new files
      if (area == SampleCdRomPath(n)) flags |= 0x01;
      if (area % 10 == 6) flags |= 0x04;  // free downloads
      p.setPathFlags(flags);
      p.SetByte(146, area == SampleCdRomPath(n) ? 1 : 0);
      // For the planted path 13 the record above is complete and just the directory is missing;
      // that is the whole finding.
      if (PathHasDirectory(L, area)) MakeDirectories(L.Host(dir));
    }
    Append(areas, a);
    Append(paths, p);
  }
  WriteHostFile(L.Host("FILES.EZY"), areas);
  WriteHostFile(L.Host("FILEPATH.EZY"), paths);
}

// Builds the text in lines parted by a carriage return alone. Name ZAPAR21.ZIP with colour |0F and
// version 2.3 starts "|0FZAPAR21 v2.3|07 - ZapArc".
std::string Description(Rng& r, const FileTheme& t, const std::string& fileName, const std::string& uploader) {
  std::string d = r.Pick(TitleColours);
  d += fileName.substr(0, fileName.find('.'));
  d += " v" + Number(r.Range(1, 4)) + "." + Number(r.Range(0, 9));
  // The colour is set back only if the title started one; otherwise the plain dash follows.
  d += d.find('|') != std::string::npos || d.find("@X") != std::string::npos ? "|07 - " : " - ";
  d += t.title;
  // 0 to 3 is the number of extra lines wanted; 4 asks for all three and the uploader's line as
  // well.
  const int more = r.Range(0, 4);
  for (int i = 0; i < more && i < 3; ++i) {
    // Stops before a colour is drawn, so a theme with fewer lines takes fewer draws.
    if (t.more[i][0] == 0) break;
    d += '\r';
    d += r.Pick(LineColours);
    d += t.more[i];
  }
  if (more == 4) {
    d += "\r|0EUploaded by |0F" + uploader;
  }
  return d;
}

// Some authors paste their whole read-me into the description.
std::string LongDescription(const FileTheme& t, const std::string& fileName) {
  // Draws nothing from the generator. WriteFileLists uses it for the first entry of area 3, so one
  // description of eleven lines is in the base wherever that area has files.
  std::string d = "|0F" + fileName + "|07 - " + t.title;
  const char* const lines[] = {"@X0E*** Registered version for this BBS ***",
                               "|0BWhat is new in this release:",
                               "|07- faster start-up on slow machines",
                               "|07- works with expanded and extended memory",
                               "|07- fixed the crash when the disk is full",
                               "|07- new colour set, configurable keys",
                               "|07- mouse support in every menu",
                               "|0BRequirements: 286 or better, 640K, DOS 3.3",
                               "|0BThe author can be reached on this board.",
                               "@X0APlease report bugs in the support area."};
  for (const char* l : lines) d += std::string("\r") + l;
  return d;
}

// A DOS 8.3 name with the file's number in it: the stem gives up letters as
// the number needs more digits ("PASL0123.ZIP", "PAS12345.ZIP", "PA123456.ZIP").
std::string NumberedFileName(const FileTheme& t, int j) {
  const std::string number = ZeroFill(j, 4);
  // The test keeps the unsigned subtraction from wrapping: a number of eight digits or more leaves
  // no stem at all.
  return Cut(t.stem, number.size() < 8 ? 8 - number.size() : 0) + number + t.ext;
}

// The files of the lists in the path directories, and each path's FILES.BBS.
class PathFiles {
 public:
  // Keeps a reference to the layout, which must outlive this object. The calls go Place for each
  // entry, AreaDone after each area and AllDone once at the end.
  explicit PathFiles(const Layout& L) : L(L) {}

  // Puts the file of header h (entry j of the area) on disk as the sample
  // wants it. In a shared path a name listed again follows its first
  // listing: the same size, and offline exactly when no file is there; the
  // lists come out the same without the files on disk.
  void Place(int area, int j, FileHeaderRecord& h, EntryPlant plant, const char* title) {
    // The path number is read from the header after planting, so an entry sent to a path that
    // leads nowhere stops at the next line.
    const int path = h.pathNumber();
    if (!PathHasDirectory(L, path)) return;
    const bool offline = (h.entryFlags() & OfflineBit) != 0;
    // A deleted entry that is not offline has no file and makes no claim, so the name stays open
    // for a later listing.
    if (h.deleted() && !offline) return;
    const std::string name = h.fileName();
    if (IsSharedPath(L, path)) {
      // The first listing of a name in a shared path settles whether a file is there; try_emplace
      // leaves the claim alone when the name comes again.
      const auto [it, first] = claims.try_emplace(Number(path) + "\\" + name, Claim{!offline && !h.deleted(), 0});
      Claim& c = it->second;
      if (!first) {
        // The file exists through an earlier area, so this entry cannot be offline and takes that
        // file's size. If the first listing said 50,000 bytes, the second says 50,000 too,
        // whatever was drawn for it.
        if (c.onDisk) {
          h.setEntryFlags(uint8_t(h.entryFlags() & ~OfflineBit));
          if (!h.deleted()) h.setFileSize(c.size);
        } else if (!h.deleted()) {
          // The first listing was offline and made no file, so a later one is marked offline too;
          // otherwise it would name a missing file that nobody planted.
          h.setEntryFlags(uint8_t(h.entryFlags() | OfflineBit));
        }
        return;
      }
      c.size = h.fileSize();
      // The claim is recorded even when no file follows, for the listings to come.
      if (!c.onDisk) return;
    } else if ((offline && plant != EntryPlant::Back) || plant == EntryPlant::Missing) {
      return;
    }
    if (!L.o.diskFiles) return;
    std::string onDisk = name;
    // The record and FILES.BBS keep the name as listed; only the name on disk changes. The cast
    // matters because tolower is not defined for negative characters.
    if (SampleFileIsLowerCaseOnDisk(area, j))
      for (char& ch : onDisk) ch = char(std::tolower(uint8_t(ch)));
    // The half must match the diskSize that PlantInHeader reports: 100,001 listed bytes give a
    // file of 50,000.
    const int32_t size = plant == EntryPlant::Size ? h.fileSize() / 2 : h.fileSize();
    WriteSparseFile(L.Host(PathDirectory(path, L.o.fileAreas) + onDisk), size);
    if (PathHasFilesBbs(path)) {
      // Collected in memory, because files of a shared path arrive from many areas between those
      // of other paths.
      std::string& list = listings[path];
      list += name;
      // Titles start in column 14: an 8.3 name has at most 12 characters, which leaves at least
      // one blank.
      list.append(name.size() < 13 ? 13 - name.size() : 1, ' ');
      list += title;
      list += "\r\n";
    }
  }

  // After the lists of `area`: its own path has all its files (unless shared).
  void AreaDone(int area) {
    // The listing of a shared path is still open here, since later areas may add to it; it waits
    // for AllDone.
    if (!IsSharedPath(L, area)) WriteFilesBbs(area);
  }

  void AllDone() {
    WriteFilesBbs(1);
    // The test for 1 is needed: a second call for path 1 would find its listing gone and replace
    // FILES.BBS with an empty one. A shared path of 0 stops in WriteFilesBbs.
    if (L.o.sharedPath != 1) WriteFilesBbs(L.o.sharedPath);
  }

 private:
  // What the first listing of a name fixed for the later ones: whether a file is on disk, and its
  // size.
  struct Claim {
    bool onDisk;
    int32_t size;
  };

  void WriteFilesBbs(int path) {
    if (!L.o.diskFiles || !PathHasDirectory(L, path) || !PathHasFilesBbs(path)) return;
    auto it = listings.find(path);
    // A path without files still gets an empty FILES.BBS, because its path record names one.
    WriteHostFile(L.Host(PathDirectory(path, L.o.fileAreas) + "FILES.BBS"),
                  it == listings.end() ? std::string() : it->second);
    // Frees the lines once written, so memory holds little more than the current area and the
    // shared paths. It also means that a path may be written just once.
    if (it != listings.end()) listings.erase(it);
  }

  const Layout& L;
  std::unordered_map<std::string, Claim> claims;  // "path\NAME" in shared paths
  std::unordered_map<int, std::string> listings;  // FILES.BBS lines not yet written
};

// The header's planted fault, and its entry in the list of findings. TEXT is
// made once the area's text file is complete.
void PlantInHeader(const Layout& L, int area, int j, EntryPlant plant, FileHeaderRecord& h,
                   std::vector<SamplePlantedFinding>& planted) {
  // Needs a header with its name, size and path filled in, since the finding copies them from
  // there.
  if (plant == EntryPlant::None) return;
  SamplePlantedFinding f;
  f.kind = KindOf(plant);
  f.area = area;
  f.entry = j;
  f.file = h.fileName();
  // Packed this is 61310, later than any date the writer gives to a normal entry.
  const uint16_t future = PackDate(2099, 12, 31);
  switch (plant) {
    case EntryPlant::Size:
      f.listedSize = h.fileSize();
      // Only the report is made here; the shorter file itself comes from Place.
      f.diskSize = h.fileSize() / 2;
      break;
    // The entry is marked offline although Place still puts its file on disk, and that
    // disagreement is the finding.
    case EntryPlant::Back: h.setEntryFlags(uint8_t(h.entryFlags() | OfflineBit)); break;
    case EntryPlant::FileDate:
      h.setFileDate(future);
      f.date = future;
      break;
    case EntryPlant::ArrivalDate:
      // Offset 28 is the arrival date set in WriteFileLists; the flag tells this finding from one
      // about the file's own date.
      h.SetWord(28, future);
      f.date = future;
      f.arrival = true;
      break;
    case EntryPlant::PathZero: h.setPathNumber(0); break;
    case EntryPlant::PathFree: h.setPathNumber(FreePath); break;
    case EntryPlant::PathBeyond: h.setPathNumber(uint16_t(PathBeyondTheEnd(L))); break;
    // Missing and Text change nothing in the header here: Place leaves out the file, and
    // WriteFileLists moves the text offset at the end of the area.
    default: break;
  }
  // Read after the switch, so the finding carries the planted path number and not the one it
  // replaced.
  f.path = h.pathNumber();
  planted.push_back(f);
}

void WriteFileLists(const Layout& L, std::vector<SamplePlantedFinding>& planted) {
  const fs::path base = L.Host(SampleFileBaseDir);
  const int n = L.o.fileAreas;
  const int perArea = L.o.filesPerArea;
  // Uploaders come from the first 40 users at most, so names recur. The lower limit of 1 keeps the
  // range for the draw below valid.
  const int uploaderPool = std::max<int>(1, std::min<int>(int(L.userNames.size()), 40));
  PathFiles files(L);
  Bytes headers;
  std::string text;
  // Areas come in rising order, so remembering the last number is enough to make each directory
  // once.
  int madeDir = 0;
  for (int area = 1; area <= n; ++area) {
    if (SampleFileAreaIsFree(area)) continue;
    // A hundred areas share a directory: areas 1 to 100 lie in AREA1 and area 101 starts AREA2.
    const int k = (area - 1) / 100 + 1;
    const fs::path dir = base / ("AREA" + Number(k));
    if (k != madeDir) MakeDirectories(dir), madeDir = k;
    // Seeded afresh with the area's number, so an area's draws do not depend on how many areas or
    // files came before it.
    Rng r{uint32_t(area)};
    headers.clear();
    text.clear();
    headers.reserve(size_t(perArea) * 128);
    int textEntry = -1;
    for (int j = 0; j < perArea; ++j) {
      // The start moves by three themes per area, so neighbouring areas list different files
      // first: area 1 begins with TTERM, area 2 with FRACT's neighbour VSCAN two rows behind
      // STARB's block.
      const FileTheme& t = FileThemes[(j + area * 3) % FileThemeCount];
      std::string name;
      // The first 30 entries have distinct stems and two drawn digits. Later ones repeat the
      // stems, so their own number goes into the name; those names fill all eight characters and
      // cannot equal the shorter first ones.
      if (j < FileThemeCount)
        name = std::string(t.stem) + ZeroFill(r.Range(10, 99), 2) + t.ext;
      else
        name = NumberedFileName(t, j);
      std::string uploader = j % 9 == 8 ? std::string("Sysop") : L.userNames[size_t(r.Range(0, uploaderPool - 1))];
      // Replaced after the draw and not instead of it, so a given lead uploader leaves the other
      // contents of the area as they were.
      if (j == 0 && !L.o.leadUploader.empty()) uploader = L.o.leadUploader;

      FileHeaderRecord h;
      const std::string desc = area == 3 && j == 0 ? LongDescription(t, name) : Description(r, t, name, uploader);
      // The offset is the text's size before this description goes in: after a first one of 60
      // bytes, the second starts at 60.
      h.setTextOffset(int32_t(text.size()));
      h.setTextLength(uint16_t(desc.size()));
      text += desc;
      uint8_t flags = 0x01;            // checked
      if (j % 10 == 1) flags |= 0x02;  // no-kill
      if (SampleFileEntryIsOffline(j)) flags |= OfflineBit;
      if (SampleFileEntryIsDeleted(j)) flags |= FileHeaderRecord::DeletedBit;
      h.setEntryFlags(flags);
      h.setFileName(name);
      // A few files still lie in the upload path they arrived in.
      h.setPathNumber(uint16_t(j % 11 == 5 ? 1 : area));
      // Stands after the normal path so that it wins for the first entry; 0 means that no shared
      // path was asked for.
      if (j == 0 && L.o.sharedPath > 0) h.setPathNumber(uint16_t(L.o.sharedPath));
      // About one file in ten is tiny, 200 to 4000 bytes; the others run from 8 KB to 1800 KB.
      const int32_t size = r.Range(0, 9) == 0 ? r.Range(200, 4000) : r.Range(8 * 1024, 1800 * 1024);
      h.setFileSize(size);
      // Days stop at 28 so that any month will do.
      const int year = r.Range(1989, 1996), month = r.Range(1, 12), day = r.Range(1, 28);
      // 0xFFFF cannot be a packed date, as the latest one, the end of 2107, is 65406.
      h.setFileDate(SampleFileEntryHasNoDate(area, j) ? uint16_t(0xFFFF) : PackDate(year, month, day));
      // A year after the file's date but not past 1996: 1990 gives 1991, and 1996 stays 1996, so a
      // file does not arrive before it was made.
      h.SetWord(28, PackDate(std::min(year + 1, 1996), month, day));  // arrival
      h.SetWord(30, uint16_t(r.Range(0, 250)));                       // downloads
      h.SetWord(32, PackDate(1996, r.Range(1, 12), r.Range(1, 28)));  // last download
      h.setUploader(uploader);

      const EntryPlant plant = PlantFor(L, area, j);
      // The order of these steps matters: planting changes the header, Place reads and may change
      // it again, and only then is it copied into the list.
      PlantInHeader(L, area, j, plant, h, planted);
      // Remembered for later, because the end of the text is not known until the last description
      // is in.
      if (plant == EntryPlant::Text) textEntry = j;
      files.Place(area, j, h, plant, t.title);
      headers.insert(headers.end(), h.bytes.begin(), h.bytes.end());
    }
    if (textEntry >= 0) {
      // The description now ends one byte past the end of the text file.
      FileHeaderRecord h;
      std::memcpy(h.data(), headers.data() + size_t(textEntry) * 128, 128);
      // With 2000 bytes of text and a description of 100, the offset becomes 1901 and the end
      // 2001. The header is copied out of the list, changed and copied back to the same place.
      h.setTextOffset(int32_t(text.size()) - int32_t(h.textLength()) + 1);
      std::memcpy(headers.data() + size_t(textEntry) * 128, h.data(), 128);
    }
    files.AreaDone(area);
    const std::string num = ZeroFill(area, 5);
    // Headers and texts are two files under one number, and the offsets in the first count bytes
    // of the second, so they are written as a pair.
    WriteHostFile(dir / ("FLH" + num + ".BBS"), headers);
    WriteHostFile(dir / ("FLT" + num + ".BBS"), text);
  }
  // Comes after the loop, since any area may have put files into path 1 or the shared path.
  files.AllDone();
}

// The findings of paths alone: a path without its directory, files no list names.
void PlantInPaths(const Layout& L, std::vector<SamplePlantedFinding>& planted) {
  if (!L.o.plantFindings) return;
  if (IsNoDirPlant(L, PlantNoDirPath)) {
    SamplePlantedFinding f;
    f.kind = SampleFindingKind::NoDir;
    f.path = PlantNoDirPath;
    planted.push_back(f);
  }
  // Without files in the path directories there is nothing a list could have left out.
  if (!L.o.diskFiles) return;
  const std::pair<int, const char*> unlisted[] = {{1, UnlistedUpload}, {PlantFileArea, UnlistedFile}};
  for (const auto& [path, name] : unlisted) {
    // A small installation may lack path 10; then neither the file nor its finding is made.
    if (!PathHasDirectory(L, path)) continue;
    const std::string host = L.Host(PathDirectory(path, L.o.fileAreas) + name);
    // The one in its area's own path is a real archive that brings its description along.
    if (path == PlantFileArea)
      WriteHostFile(host, SampleArchive({{"FILE_ID.DIZ", UnlistedDescription},
                                         {"UNLISTED.TXT", "Nothing here is listed anywhere yet.\r\n"}}));
    else
      WriteSparseFile(host, 48213);
    SamplePlantedFinding f;
    f.kind = SampleFindingKind::Extra;
    f.path = path;
    f.file = name;
    planted.push_back(f);
  }
}

// ---------------------------------------------------------------- message base

void WriteMessageAreas(const Layout& L) {
  Bytes out;
  // Room for all the records at once, blank ones for free areas included.
  out.reserve(size_t(L.o.messageAreas) * 272);
  for (int area = 1; area <= L.o.messageAreas; ++area) {
    MessageAreaRecord m;
    if (!SampleMessageAreaIsFree(area)) {
      // Area 19 starts over with the first of the 18 themes and is called "Local: General Chatter
      // #2".
      const MessageTheme& t = MessageAreaThemes[(area - 1) % MessageAreaThemeCount];
      std::string name = t.name;
      if (area > MessageAreaThemeCount) {
        const std::string suffix = " #" + Number((area - 1) / MessageAreaThemeCount + 1);
        name = Cut(name, 30 - suffix.size()) + suffix;
      }
      m.setAreaName(name);
    }
    Append(out, m);
  }
  WriteHostFile(L.Host("MESSAGES.EZY"), out);
}

void WriteMessageHeaders(const Layout& L) {
  const fs::path base = L.Host(SampleMessageBaseDir);
  // Senders and receivers come from the first 30 users at most, so the same people write to each
  // other.
  const int pool = std::max<int>(1, std::min<int>(int(L.userNames.size()), 30));
  int madeDir = 0;
  for (int area = 1; area <= L.o.messageAreas; ++area) {
    if (SampleMessageAreaIsFree(area)) continue;
    const int k = (area - 1) / 100 + 1;
    const fs::path dir = base / ("AREA" + Number(k));
    if (k != madeDir) MakeDirectories(dir), madeDir = k;
    // The added number keeps message area 5 from repeating the draws of file area 5.
    Rng r(uint32_t(area) + 7919u);
    // Worked out from the area's number, 3 to 19 messages: area 1 has 10 and area 2 has 17.
    const int count = 3 + (area * 7) % 17;
    Bytes headers;
    std::string body;
    for (int j = 0; j < count; ++j) {
      MessageHeaderRecord h;
      std::string text;
      const int lines = r.Range(2, 5);
      for (int i = 0; i < lines; ++i) text += std::string(r.Pick(MessageLines)) + "\r";
      // Entries 1, 5, 9 and so on answer the one before them. Since j counts from 0, the value j
      // is that message's number counted from 1; the others store 0.
      h.SetWord(0, uint16_t(j > 0 && j % 4 == 1 ? j : 0));  // reply to
      // Taken before the text is added, as for the file descriptions, so it points at the
      // message's first byte in the MT file.
      h.SetLong(4, int32_t(body.size()));                   // text start
      h.SetLong(8, int32_t(text.size()));                   // text length
      body += text;
      // The conditions overlap on purpose of the bits: entry 14 is deleted and private as well,
      // which gives 0x49.
      uint8_t attr = 0x40;           // local
      if (j % 6 == 2) attr |= 0x01;  // deleted
      if (j % 5 == 4) attr |= 0x08;  // private
      if (j % 3 == 0) attr |= 0x10;  // received
      h.setHeaderFlags(attr);
      const int32_t when = PackDateTime(1996, r.Range(1, 12), r.Range(1, 28), r.Range(0, 23), r.Range(0, 59));
      h.SetLong(33, when);
      h.SetLong(37, when);
      // Every fourth message, beginning with the first, goes to "All" and takes no draw for the
      // name.
      const std::string to = j % 4 == 0 ? std::string("All") : L.userNames[size_t(r.Range(0, pool - 1))];
      h.SetStr(41, 35, to);
      h.SetStr(77, 35, L.userNames[size_t(r.Range(0, pool - 1))]);
      h.setSubject(r.Pick(Subjects));
      Append(headers, h);
    }
    const std::string num = ZeroFill(area, 5);
    WriteHostFile(dir / ("MH" + num + ".BBS"), headers);
    WriteHostFile(dir / ("MT" + num + ".BBS"), body);
  }
}

// ---------------------------------------------------------------- users

uint16_t SecurityOf(int user) {  // user from 1
  if (user == 1) return 32000;
  if (user == 2) return 100;
  // Picked by user modulo 8, so user 3 gets 20. All the values used here have an entry in
  // WriteLimits; a new one needs an entry there too.
  const uint16_t levels[] = {5, 10, 10, 20, 20, 20, 50, 10};
  return levels[user % 8];
}

void WriteUsers(const Layout& L) {
  const int count = L.o.users;
  // USERS.BBS and USERSEXT.BBS run in parallel: record user - 1 in both belongs to the same
  // person, so a free number leaves a blank in each.
  Bytes users, exts;
  users.reserve(size_t(count) * 128);
  exts.reserve(size_t(count) * 320);
  for (int user = 1; user <= count; ++user) {
    UserRecord u;
    UserExtRecord x;
    if (!SampleUserIsFree(user)) {
      // Seeded by user number, so the draws for a user do not change when more users are asked
      // for.
      Rng r(uint32_t(user) + 104729u);
      u.setUserName(L.userNames[size_t(user - 1)]);
      // User 1 has the handle that WriteConstant stores too. The 20 here is the length of Handles,
      // and the same holds for 15 with Places and 12 with Comments below; a longer table needs its
      // number changed.
      u.setDetailText(user == 1 ? std::string("Moss") : std::string(Handles[(user * 3) % 20]));
      u.SetStr(72, 15, Cut(std::string(Handles[(user * 7) % 20]), 6) + Number(user * 37 % 1000));
      u.setDetailNumber(SecurityOf(user));
      uint8_t attr = 0x04 | 0x08;        // more prompt, ANSI
      // Users 7, 18, 29 and so on: still in the file with their names, unlike the free records.
      if (user % 11 == 7) attr |= 0x01;  // deleted, waiting for the purge
      if (user <= 2) attr |= 0x10;       // don't kill
      u.SetByte(90, attr);
      u.SetByte(91, uint8_t(0x02 | (user % 4 == 0 ? 0x04 : 0)));
      u.SetByte(92, uint8_t(user % 3 == 0 ? 0x10 : 0));
      u.SetByte(94, uint8_t(user <= 2 ? 0xFF : 0x01));
      // The remainder is taken before the sum, so the last part stays between 1000 and 9999 and
      // has four digits: 1017 for user 1.
      u.SetStr(98, 14, "(09) 555-" + ZeroFill(1000 + user * 17 % 9000, 4));
      u.SetStr(113, 14, "(09) 555-" + ZeroFill(2000 + user * 29 % 8000, 4));

      x.SetStr(0, 25, Places[user % 15]);
      x.SetLong(26, PackDateTime(1996, r.Range(1, 12), r.Range(1, 28), r.Range(0, 23), r.Range(0, 59)));
      x.SetWord(34, uint16_t(r.Range(0, 400)));  // messages posted
      x.SetWord(36, uint16_t(r.Range(1, 900)));  // calls
      x.SetWord(38, uint16_t(r.Range(0, 60)));   // uploads
      x.SetWord(40, uint16_t(r.Range(0, 900)));
      x.SetWord(42, uint16_t(r.Range(0, 60)));
      x.SetWord(44, uint16_t(r.Range(0, 300)));  // downloads
      x.SetLong(46, r.Range(0, 40000));
      x.SetLong(50, r.Range(0, 90000));
      x.SetByte(54, 24);
      x.SetByte(55, uint8_t(r.Range(0, 30)));
      x.SetWord(60, uint16_t(r.Range(0, 500)));
      x.SetByte(62, 1);
      x.SetByte(63, 14);
      x.SetStr(64, 40, Comments[user % 12]);
      x.SetByte(105, 0x3F);
      x.SetByte(106, 0xE7);
      x.SetByte(107, 0xAB);
      x.SetByte(108, 0xC9);
      x.SetStr(111, 8, user == 1 ? "SYSOP" : "MAIN");
      x.SetWord(122, uint16_t(r.Range(1940, 1982)));
      x.SetByte(124, uint8_t(r.Range(1, 12)));
      x.SetByte(125, uint8_t(r.Range(1, 28)));
      x.SetByte(126, 1);
      if (SecurityOf(user) >= 20) x.SetByte(127, 2);
      // Drawn from 1992 to 1995, while the next date lies in 1996, so the two are in order for all
      // users.
      x.SetWord(132, PackDate(r.Range(1992, 1995), r.Range(1, 12), r.Range(1, 28)));
      x.SetWord(134, PackDate(1996, r.Range(1, 12), r.Range(1, 28)));
      x.SetByte(136, 'Z');
      x.SetWord(137, uint16_t(r.Range(10, 60)));
      // The lower limit of 1 matters for an installation without areas: Range(1, 0) would divide
      // by zero.
      x.SetWord(139, uint16_t(r.Range(1, std::max(1, L.o.fileAreas))));
      x.SetWord(141, uint16_t(r.Range(1, std::max(1, L.o.messageAreas))));
      x.SetWord(143, 200);
      x.SetWord(145, 50);
      x.SetByte(185, uint8_t(r.Range(0, 3)));
      x.SetLong(191, r.Range(100, 90000));
    }
    Append(users, u);
    Append(exts, x);
  }
  WriteHostFile(L.Host(std::string(SampleUserBaseDir) + "\\USERS.BBS"), users);
  WriteHostFile(L.Host(std::string(SampleUserBaseDir) + "\\USERSEXT.BBS"), exts);
}

// ---------------------------------------------------------------- protocols, limits, callers

void WriteProtocols(const Layout& L) {
  struct Proto {
    const char* name;
    char key;
    uint8_t attr;
    const char* tool;
    uint8_t efficiency;
  };
  const Proto protos[] = {
      {"Zmodem", 'Z', 0x03, "XFER.EXE", 96},     {"Ymodem", 'Y', 0x03, "XFER.EXE", 92},
      {"Xmodem", 'X', 0x01, "XFER.EXE", 85},     {"Xmodem-1K", '1', 0x01, "XFER.EXE", 90},
      {"Ymodem-G", 'G', 0x03, "XFER.EXE", 97},   {"", 0, 0, "", 0},
      {"Kermit", 'K', 0x03, "KERMSEND.EXE", 80}, {"Zmodem-8K", '8', 0x02, "XFER.EXE", 97},
  };
  Bytes out;
  // The table has 60 places and fills at most the first eight. The test of i < 8 comes first, so
  // protos is not read past its end, and the sixth row is an empty one in the middle.
  for (int i = 0; i < 60; ++i) {
    ProtocolRecord p;
    if (i < 8 && protos[i].name[0] != 0) {
      const Proto& q = protos[i];
      p.setProtocolName(q.name);
      p.SetByte(16, uint8_t(q.key));
      p.SetByte(17, q.attr);
      // The log and list names carry the place counted from 1, so no two protocols share a file:
      // Zmodem has XFER1.LOG.
      SetPath(p, 18, 60, L.Dos("TEMP\\XFER" + Number(i + 1) + ".LOG"));
      SetPath(p, 79, 60, L.Dos("TEMP\\XFER" + Number(i + 1) + ".LST"));
      p.SetStr(140, 60, "@");
      p.SetStr(201, 100, std::string(q.tool) + " port *P speed *B send @*C");
      p.SetStr(302, 100, std::string(q.tool) + " port *P speed *B receive *U");
      p.SetStr(403, 10, "R");
      p.SetStr(414, 10, "S");
      p.SetStr(425, 10, "E");
      p.SetStr(436, 10, "E");
      p.SetStr(447, 10, "L");
      p.SetStr(458, 10, "L");
      p.SetByte(469, 11);
      p.SetByte(470, 5);
      p.SetWord(471, uint16_t(i == 7 ? 20 : 5));
      p.SetByte(477, q.efficiency);
    }
    Append(out, p);
  }
  WriteHostFile(L.Host("PROTOCOL.EZY"), out);
}

void WriteLimits(const Layout& L) {
  struct Limit {
    const char* comment;
    uint16_t security, minutes, kPerDay;
    uint8_t ratio;
  };
  // Sorted by rising security. A ratio of 0 also leaves the fields at 70, 72 and 73 at zero below.
  const Limit limits[] = {
      {"Locked out", 1, 0, 0, 0},       {"New users", 5, 30, 300, 10},      {"Regular users", 10, 60, 1000, 10},
      {"Validated", 20, 90, 2500, 20},  {"Contributors", 50, 120, 6000, 0}, {"Co-sysops", 100, 240, 20000, 0},
      {"Sysop", 32000, 1440, 65000, 0},
  };
  Bytes out;
  for (const Limit& l : limits) {
    LimitRecord r;
    r.SetZStr(0, 21, l.comment);
    r.setListNumber(l.security);
    r.SetWord(23, l.minutes);
    // 22 steps from 40 to 250 percent of the daily amount: new users with 300 get 120 at the
    // first, 300 at the seventh and 750 at the last. The product is worked out in 32 bits and
    // capped, as the sysop's 162,500 would not fit a word.
    for (int b = 0; b < 22; ++b)
      r.SetWord(25 + 2 * size_t(b), uint16_t(std::min<uint32_t>(65535u, uint32_t(l.kPerDay) * uint32_t(b + 4) / 10)));
    r.SetByte(69, l.ratio);
    r.SetWord(70, l.ratio ? 50 : 0);
    r.SetByte(72, l.ratio ? 20 : 0);
    r.SetWord(73, l.ratio ? 500 : 0);
    r.SetWord(81, l.minutes);
    r.SetByte(83, uint8_t(l.security >= 50 ? 10 : 3));
    Append(out, r);
  }
  WriteHostFile(L.Host("LIMITS.EZY"), out);
}

void WriteCallers(const Layout& L, const char* fileName, int count, uint32_t seed) {
  Bytes out;
  // The caller's seed decides the list, so the two files written with this function differ.
  Rng r(seed);
  const int pool = std::max<int>(1, int(L.userNames.size()));
  // Minutes since midnight, so the first caller comes at 07:00.
  int minute = 7 * 60;
  const long bauds[] = {2400, 9600, 14400, 16800, 19200, 28800};
  for (int i = 0; i < count; ++i) {
    CallerRecord c;
    const int user = r.Range(0, pool - 1);
    c.SetByte(0, uint8_t(r.Range(1, 2)));
    c.setCallerName(L.userNames[size_t(user)]);
    c.SetStr(37, 35, Handles[user % 20]);
    c.SetStr(73, 25, Places[user % 15]);
    c.SetLong(99, int32_t(bauds[r.Next() % 6]));
    c.SetWord(103, uint16_t(minute));
    // A stay of 5 to 45 minutes, then a gap of 1 to 40 before the next caller, so the calls are in
    // order and do not overlap.
    minute += r.Range(5, 45);
    c.SetWord(105, uint16_t(minute));
    minute += r.Range(1, 40);
    // The mask keeps one byte and clears its lowest bit, which is then set for the fourth caller
    // alone.
    c.SetByte(107, uint8_t((r.Next() & 0xFE) | (i == 3 ? 0x01 : 0)));
    Append(out, c);
  }
  WriteHostFile(L.Host(fileName), out);
}

// ---------------------------------------------------------------- the add-on

void WriteAddOn(const Layout& L) {
  {
    const char* const names[] = {"Co-Sysop Application",   "Access Upgrade Request", "",
                                 "Door Game Registration", "Hardware Donation Form", "Echomail Link Request"};
    Bytes out;
    // The empty name stays in the list as a record without a name, so the numbering has a gap, as
    // in the other two files below.
    for (const char* n : names) {
      AddOnApplRecord a;
      a.setListName(n);
      Append(out, a);
    }
    WriteHostFile(L.Host("VX-APPL.BBS"), out);
  }
  {
    const char* const names[] = {"Gorm the Unpleasant", "Line Noise", "", "Spam King"};
    Bytes out;
    for (const char* n : names) {
      AddOnKickRecord k;
      k.setListName(n);
      Append(out, k);
    }
    WriteHostFile(L.Host("VX-kick.BBS"), out);
  }
  {
    const char* const lines[] = {"Greetings from Upper Brindle! Nice board.",
                                 "Who took all the new MOD files? ;-)",
                                 "",
                                 "Meeting at the Owlcote cafe on Saturday, 2pm",
                                 "My modem finally connects at 28800!",
                                 "Don't forget to vote in the door game poll",
                                 "Thanks to the sysop for the extra time",
                                 "Looking for someone to play Starbound against"};
    Bytes out;
    for (const char* s : lines) {
      AddOnOneRecord o;
      o.setListName(s);
      Append(out, o);
    }
    WriteHostFile(L.Host("VX-one.dat"), out);
  }
}

// The saved download batch: record 0 is the file's own, then one entry each.
void WriteSavedBatch(const Layout& L) {
  struct Entry {
    const char* text;
    const char* file;
  };
  // The area names repeat those in FileAreaThemes, and the records follow the file's own one in
  // this order.
  const Entry entries[] = {
      {"Archivers & Packers", "ZAPAR21.ZIP"}, {"Communications Programs", "TTERM34.ZIP"},
      {"Arcade Games", "STARB12.ZIP"},        {"MOD Music & Trackers", "TRACK40.ARJ"},
      {"Programming: Pascal", "PASLB15.ZIP"}, {"Nodelists & Net Info", "NODES96.ARJ"},
      {"Electronic Magazines", "ZINE4.TXT"},
  };
  Bytes out;
  RecordBytes<192> head;
  // Record 0 carries the first user's name and an empty file name, in the same two fields the
  // entries use: 37 characters at 0 and 12 at 38.
  head.SetStr(0, 37, L.userNames.empty() ? std::string("Sysop") : L.userNames[0]);
  head.SetStr(38, 12, "");
  Append(out, head);
  for (const Entry& e : entries) {
    RecordBytes<192> r;
    r.SetStr(0, 37, e.text);
    r.SetStr(38, 12, e.file);
    Append(out, r);
  }
  WriteHostFile(L.Host("dlbatch.pv"), out);
}

// Repeats the limits of the command line for callers that fill the options themselves. Area and
// path counts stop at 65535 because the records hold them in 16-bit words.
void CheckOptions(const SampleOptions& o) {
  auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (!inRange(o.fileAreas, 0, 65535)) throw SampleError("file areas must be 0 to 65535");
  if (!inRange(o.messageAreas, 0, 65535)) throw SampleError("message areas must be 0 to 65535");
  if (!inRange(o.filesPerArea, 0, 500000)) throw SampleError("files per area must be 0 to 500000");
  if (!inRange(o.users, 0, 1000000)) throw SampleError("users must be 0 to 1000000");
  if (o.node < 1 || o.node > 250) throw SampleError("the node must be 1 to 250");
  if (!inRange(o.sharedPath, 0, 65535)) throw SampleError("the shared path must be 0 to 65535");
}

}  // namespace

std::string SampleDosDirectory(const std::string& hostDir) {
  // Takes out "." and ".." by text alone and does not follow links: /srv/./bbs becomes
  // Z:\srv\bbs\.
  std::string p = fs::absolute(fs::path(hostDir)).lexically_normal().string();
  for (char& c : p)
    if (c == '/') c = '\\';
  // Added only where it is missing, so a directory given with a closing slash does not end in two.
  if (p.empty() || p.back() != '\\') p += '\\';
  return "Z:" + p;
}

bool SampleDirectoryIsEmpty(const std::string& hostDir) {
  std::error_code ec;
  // A directory that does not exist yet counts as empty, as the writer will make it. A plain file
  // of that name does not, and neither does a directory that cannot be read.
  if (!fs::exists(hostDir, ec)) return true;
  return fs::is_directory(hostDir, ec) && fs::is_empty(hostDir, ec);
}

const char* SampleFindingWord(SampleFindingKind kind) {
  switch (kind) {
    case SampleFindingKind::Missing: return "MISSING";
    case SampleFindingKind::Size: return "SIZE";
    case SampleFindingKind::Future: return "FUTURE";
    case SampleFindingKind::NoPath: return "NOPATH";
    case SampleFindingKind::NoDir: return "NODIR";
    case SampleFindingKind::Text: return "TEXT";
    case SampleFindingKind::AreaPath: return "AREAPATH";
    case SampleFindingKind::Group: return "GROUP";
    case SampleFindingKind::Extra: return "EXTRA";
    case SampleFindingKind::Back: return "BACK";
  }
  // For a value outside the list. The switch has no default, so a compiler can warn when a new
  // kind gets no word.
  return "";
}

std::vector<SamplePlantedFinding> WriteSampleInstallation(const std::string& hostDir, const SampleOptions& o) {
  // The options and the path length are checked before the first directory is made, so a refusal
  // leaves the disk untouched. The writers then share the layout, and those of the file base add
  // their faults to one list.
  CheckOptions(o);
  Layout L;
  L.host = fs::absolute(fs::path(hostDir)).lexically_normal();
  L.dos = o.dosDir.empty() ? SampleDosDirectory(hostDir) : o.dosDir;
  if (L.dos.back() != '\\') L.dos += '\\';
  L.o = o;
  // The longest path the records get: a file path's FILES.BBS name.
  const size_t longest = L.dos.size() + std::string("FILES\\12345678\\FILES.BBS").size();
  if (longest > 60)
    throw SampleError("the DOS form of the directory, " + L.dos +
                      ", is too long: the BBS's records hold "
                      "paths of 60 characters, so it may have at most 36; use a shorter directory or "
                      "--dos-dir with a drive mapped by VARDO_DRIVE_<letter>");
  // One name even for no users, because uploaders, messages and callers are drawn from this list.
  for (int i = 0; i < std::max(o.users, 1); ++i) L.userNames.push_back(UserName(i));

  MakeDirectories(L.host);
  // The directories CONFIG.EZY names, made whatever the options are; those of the single paths
  // follow with their records.
  for (const char* d :
       {"LOGS", "TEMP", "MAIL/INBOUND", "MAIL/OUTBOUND", "MAIL/NETMAIL", "MAIL/ATTACH", "NODELIST", "INDEX", "FILEMNT",
        "FILESEC", "SOUND", "NODES", "FILES/UPLOADS", SampleFileBaseDir, SampleMessageBaseDir, SampleUserBaseDir})
    MakeDirectories(L.host / d);

  WriteConfig(L);
  WriteConstant(L);
  WriteModem(L);
  if (o.fileGroups) WriteFileGroups(L);
  std::vector<SamplePlantedFinding> planted;
  // Has to come before the lists, because it makes the path directories their files go into.
  WriteFileAreasAndPaths(L, planted);
  WriteFileLists(L, planted);
  PlantInPaths(L, planted);
  WriteMessageGroups(L);
  WriteMessageAreas(L);
  WriteMessageHeaders(L);
  WriteUsers(L);
  WriteProtocols(L);
  WriteLimits(L);
  // The two numbers are the count of callers and the seed.
  WriteCallers(L, "TODAY.BBS", 12, 31);
  if (o.plover) {
    WriteCallers(L, "LASTCALL.PV", 20, 47);
    WriteAddOn(L);
    WriteSavedBatch(L);
  }
  // Area by area, entry by entry; the findings of paths alone last.
  std::stable_sort(planted.begin(), planted.end(), [](const SamplePlantedFinding& a, const SamplePlantedFinding& b) {
    // Findings without an area get 1,048,576, above the highest area number of 65535, and so go
    // last. Equal keys keep the order in which they were planted.
    const auto key = [](const SamplePlantedFinding& f) { return std::pair(f.area == 0 ? 1 << 20 : f.area, f.entry); };
    return key(a) < key(b);
  });
  return planted;
}
