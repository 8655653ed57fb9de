// The protocol, user and application manager run on a sample installation
// with scripted keys: its upper-cased keys and the pop-up of kinds.
#include <cstring>

#include "bbsdata/records.h"
#include "manager_run.h"
#include "panes/pane.h"

namespace {

using namespace manager_run;

// Feeds key strings to the manager and then inspects what stands afterwards: the state of the two
// panes, the text and attributes in video memory, and the bytes of the sample files. StartAndRun
// starts the program anew and returns true when a key ended the manager, false when the keys ran
// out while it still waited, so the screen checks see the program in mid-session. Files changed by
// one run stay changed for the next run of the same test, which is why the loops that copy, erase
// or move write the saved bytes back first.
const std::string Right("\0M", 2), CtrlF7("\0d", 2);

class ProtUserApplTest : public ManagerRun {
 protected:
  bool StartAndRun(const std::string& keys, bool plover = false) {
    StartProgram(plover);
    return Run(ProtUserApplManager, keys);
  }

  // Appending whole strings keeps the leading NUL of two-byte keys, so Keys(Down, 3) is six bytes
  // long; zero times gives an empty script.
  static std::string Keys(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += key;
    return s;
  }

  std::string UsersFile() const { return std::string(SampleUserBaseDir) + "/USERS.BBS"; }
  // Counts from 0 while the list counts from 1: User(1) is the user shown as #00002.
  UserRecord User(int index) const { return ReadRecordOf<UserRecord>(UsersFile(), size_t(index)); }

  // The pop-up over the pane whose lines start at `column`.
  static std::string Item(int column, int row) { return Text(column, 12 + row, 37); }
  static bool Highlighted(int column, int row) { return RunHasAttr(column, 12 + row, 37, 0x70); }
};

TEST_F(ProtUserApplTest, StartShowsTheProtocolsInBothPanes) {
  EXPECT_FALSE(StartAndRun(""));
  // Columns 2 and 42 are the first inside the left and the right frame, so one set of expectations
  // serves both panes.
  for (int column : {2, 42}) {
    EXPECT_EQ(Text(column, 11, 20), " [EZY]:protocol.ezy ");
    EXPECT_EQ(Text(column, 12, 38), Line(" #01-Zmodem"));
    EXPECT_EQ(Text(column, 16, 38), Line(" #05-Ymodem-G"));
    EXPECT_EQ(Text(column, 17, 38), Line(" #06-[UnUsed]"));
    EXPECT_EQ(Text(column, 21, 38), Line(" #10-[UnUsed]"));
  }
  EXPECT_TRUE(RunHasAttr(2, 12, 38, 0x70));
  EXPECT_EQ(Panes[0].kind, Protocols);
  EXPECT_EQ(Panes[1].kind, Protocols);
  // An index from 0: the 60 records of the protocol file end at 59, which the list would number
  // #60.
  EXPECT_EQ(Panes[0].lastIndex, 59);
}

// The letters work because an upper-cased letter has the same value as the scan code in the second
// byte of a special key: P is Down, H Up, Q PgDn, I PgUp, O End, G Home, M Right and K Left.
TEST_F(ProtUserApplTest, KeysAreUpperCasedFirst) {
  struct Case {
    std::string keys;
    uint8_t cursorLine;
    uint16_t topIndex;
  };
  const Case cases[] = {
      {"pp", 2, 0},                      // p acts as Down
      {Down + Down + Down + "h", 2, 0},  // h as Up
      {"q", 0, 10},                      // q as PgDn
      {"oi", 9, 40},                     // o as End, i as PgUp
      {"q" + Down + "g", 0, 0},          // g as Home
      {Keys(Down, 12), 9, 3},            // the page scrolls under a cursor on line 9
      {"o" + PgDn + PgDn, 9, 50},        // PgDn at the end stays
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(StartAndRun(c.keys)) << c.keys;
    EXPECT_EQ(Panes[0].cursorLine, c.cursorLine) << c.keys;
    EXPECT_EQ(Panes[0].topIndex, c.topIndex) << c.keys;
  }
  // "m" and "k" switch panes like Right and Left.
  EXPECT_FALSE(StartAndRun("m" + Down));
  EXPECT_EQ(ActivePane, 1);
  EXPECT_EQ(Panes[1].cursorLine, 1);
  EXPECT_FALSE(StartAndRun("mk"));
  EXPECT_EQ(ActivePane, 0);
}

TEST_F(ProtUserApplTest, KeysWithoutMeaningHereChangeNothing) {
  EXPECT_FALSE(StartAndRun(Down));
  // The reference is taken after one Down, so a key that wrongly sent the cursor home would show
  // up as a difference too.
  const ScreenImage before = Screen();
  // Ctrl-F6 lands on "c", which upper-cases to a byte without action.
  for (const std::string& key : {CtrlF6, std::string("c"), ShiftF5, ShiftF6, std::string("x"), std::string("Y")}) {
    // The last byte names the key in a failure message, since the first byte of a special key is
    // NUL. The casts print it as a number instead of a raw character.
    EXPECT_FALSE(StartAndRun(Down + key)) << int(uint8_t(key.back()));
    // Compares characters and attributes of the whole screen, so a stray message or a changed
    // colour fails as well.
    EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0) << int(uint8_t(key.back()));
    EXPECT_EQ(Panes[0].kind, Protocols);
    EXPECT_EQ(Panes[0].cursorLine, 1);
  }
}

// The script first opens the users in the left pane, a kind with two files, so that leaving has
// both a main and a side file to close. Ctrl-F7 belongs here because its scan code is a small d,
// which upper-cases to the D of F10.
TEST_F(ProtUserApplTest, EscAndF10LeaveWhateverThePanesShow) {
  for (const std::string& key : {Esc, F10, std::string("d"), std::string("D"), CtrlF7}) {
    EXPECT_TRUE(StartAndRun(" " + Down + Enter + key)) << int(uint8_t(key.back()));
    EXPECT_EQ(Panes[0].kind, Users);  // kept for the next run
    EXPECT_FALSE(Panes[0].mainFile.IsOpen());
    EXPECT_FALSE(Panes[0].sideFile.IsOpen());
    EXPECT_FALSE(Panes[1].mainFile.IsOpen());
  }
  // The next run starts on the protocols again.
  EXPECT_FALSE(Run(ProtUserApplManager, ""));
  // No StartProgram came before this run, so the pane still held Users from the last one; the
  // manager itself sets the kind back.
  EXPECT_EQ(Panes[0].kind, Protocols);
}

TEST_F(ProtUserApplTest, PopupWithoutTheAddOnOffersFourKinds) {
  // The space and "<" are the scan codes of Alt-D and F2, so the plain characters open the same
  // pop-up as the special keys.
  for (const std::string& open : {std::string(" "), F2, AltD, std::string("<")}) {
    EXPECT_FALSE(StartAndRun(open)) << int(uint8_t(open.back()));
    EXPECT_EQ(Text(1, 11, 1), "\xDA");
    EXPECT_EQ(Text(40, 11, 1), "\xBF");
    EXPECT_EQ(Text(1, 22, 1), "\xC0");
    EXPECT_EQ(Text(40, 22, 1), "\xD9");
  }
  EXPECT_EQ(Item(2, 0), PadRight("[EZY]:protocol.ezy", 37));
  EXPECT_EQ(Item(2, 1), PadRight("[EZY]:users.bbs/usersext.bbs", 37));
  EXPECT_EQ(Item(2, 2), PadRight("[EZY]:limits.ezy", 37));
  EXPECT_EQ(Item(2, 3), PadRight("[EZY]:today.bbs", 37));
  EXPECT_EQ(Text(2, 16, 38), std::string(38, ' '));
  EXPECT_TRUE(Highlighted(2, 0));
  EXPECT_TRUE(RunHasAttr(2, 13, 37, 0x07));
  EXPECT_EQ(Attr(42, 12), 0x08);  // the rest of the screen greyed

  // Down stops on the last item; Enter opens it.
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 6)));
  // Four items end at row 3, so the last three of the six Downs have no effect and do not wrap to
  // the top.
  EXPECT_TRUE(Highlighted(2, 3));
  EXPECT_TRUE(RunHasAttr(2, 12, 37, 0x07));
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 6) + Enter));
  EXPECT_EQ(Panes[0].kind, Callers);
  EXPECT_EQ(Text(2, 11, 17), " [EZY]:today.bbs ");
  EXPECT_EQ(Text(42, 11, 20), " [EZY]:protocol.ezy ");
  // Up stops on the first; "p" and "h" move as Down and Up.
  EXPECT_FALSE(StartAndRun(" " + Down + Up + Up + "pph"));
  // Down and two Ups end on row 0, "pp" moves to row 2 and "h" back to row 1. Had the second Up
  // wrapped to the last item, the same keys would end on row 2.
  EXPECT_TRUE(Highlighted(2, 1));
}

TEST_F(ProtUserApplTest, PopupWithTheAddOnOffersSevenKinds) {
  EXPECT_FALSE(StartAndRun(" ", true));
  // With the add-on, row 3 names its own last-callers file in place of today.bbs, and rows 4 to 6
  // are additional.
  const char* const titles[] = {"[EZY]:protocol.ezy", "[EZY]:users.bbs/usersext.bbs",
                                "[EZY]:limits.ezy",   "[PV]:lastcall.pv",
                                "[PV]:vx-appl.bbs",   "[PV]:vx-kick.bbs",
                                "[PV]:vx-one.dat"};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(Item(2, row), PadRight(titles[row], 37)) << row;
  EXPECT_EQ(Text(2, 19, 38), std::string(38, ' '));

  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 9), true));
  EXPECT_TRUE(Highlighted(2, 6));
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 9) + Enter, true));
  EXPECT_EQ(Panes[0].kind, AddOnOne);
  EXPECT_EQ(Text(2, 11, 17), " [PV]:vx-one.dat ");
  EXPECT_EQ(Text(2, 12, 38), Line(" #01-Greetings from Upper Brindle! Nice b"));
  // Callers are the add-on's last callers here.
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 3) + Enter, true));
  EXPECT_EQ(Text(2, 11, 18), " [PV]:lastcall.pv ");
  EXPECT_EQ(Panes[0].lastIndex, 19);
}

// The two Downs after toUsers move the cursor in the user list, not in the pop-up. Row 1 is
// highlighted because of the kind shown, whatever line the list cursor is on.
TEST_F(ProtUserApplTest, PopupHighlightsTheKindShownAndPicksFromThere) {
  // On the users, the second item is highlighted; Down and Enter open the limits.
  const std::string toUsers = " " + Down + Enter;
  EXPECT_FALSE(StartAndRun(toUsers + Down + Down + " "));
  EXPECT_TRUE(Highlighted(2, 1));
  EXPECT_EQ(Item(2, 1), PadRight("[EZY]:users.bbs/usersext.bbs", 37));
  EXPECT_FALSE(StartAndRun(toUsers + Down + Down + " " + Down + Enter));
  // One Down from row 1 reaches row 2, the limits. A pop-up that started on row 0 would have
  // picked the users again.
  EXPECT_EQ(Panes[0].kind, Limits);
  EXPECT_EQ(Panes[0].cursorLine, 0);
  EXPECT_EQ(Text(2, 11, 18), " [EZY]:limits.ezy ");
  EXPECT_EQ(Text(2, 12, 38), Line(" #01-1"));

  // Over the right pane the pop-up covers that pane's frame.
  EXPECT_FALSE(StartAndRun(Tab + " " + Down + Down));
  EXPECT_EQ(Text(41, 11, 1), "\xDA");
  EXPECT_EQ(Text(80, 22, 1), "\xD9");
  EXPECT_TRUE(Highlighted(42, 2));
  EXPECT_EQ(Text(2, 12, 38), Line(" #01-Zmodem"));  // the left pane still shows beside it
  EXPECT_FALSE(StartAndRun(Tab + " " + Down + Down + Enter));
  EXPECT_EQ(Panes[1].kind, Limits);
  EXPECT_EQ(Panes[0].kind, Protocols);
}

TEST_F(ProtUserApplTest, EscInThePopupOpensTheSameKindAgainAtTheTop) {
  EXPECT_FALSE(StartAndRun(""));
  const ScreenImage atStart = Screen();
  EXPECT_FALSE(StartAndRun(Keys(Down, 12) + " " + Down + Esc));
  EXPECT_EQ(Panes[0].kind, Protocols);
  EXPECT_EQ(Panes[0].cursorLine, 0);
  EXPECT_EQ(Panes[0].topIndex, 0);
  // Equality with the start screen also shows that the greyed surroundings have their normal
  // colours again.
  EXPECT_EQ(std::memcmp(atStart.data(), VideoMemory, VideoBytes), 0);
}

TEST_F(ProtUserApplTest, PopupOverAKindItDoesNotOfferStartsOnTheProtocols) {
  // The file manager leaves both panes on the file groups; with the protocol
  // file gone, this manager's panes fall back to them.
  RemoveTree(Host("PROTOCOL.EZY"));
  // Only the first manager is preceded by StartProgram, so the second one inherits the panes with
  // their kind. The two keys "xy" answer the missing-file messages, one for each pane, before the
  // keys under test are read.
  auto fromFileGroups = [&](const std::string& keys) {
    StartProgram();
    EXPECT_TRUE(Run(FileManager, F10));
    return Run(ProtUserApplManager, "xy" + keys);
  };
  EXPECT_FALSE(fromFileGroups(""));
  // Asserted, not expected: the checks below mean nothing unless the panes really fell back to a
  // kind the pop-up does not list.
  ASSERT_EQ(Panes[0].kind, FileGroups);
  ASSERT_EQ(Panes[1].kind, FileGroups);
  EXPECT_FALSE(fromFileGroups(" "));
  EXPECT_TRUE(Highlighted(2, 0));
  EXPECT_TRUE(RunHasAttr(2, 13, 37, 0x07));
  // Enter opens what is highlighted: the protocols, missing, so the message,
  // and then the groups again.
  EXPECT_FALSE(fromFileGroups(" " + Enter));
  // The script ends here, so the message is still waiting for a key; the next run gives it "z".
  EXPECT_TRUE(MessageShown(FileNotFound));
  EXPECT_FALSE(fromFileGroups(" " + Enter + "z"));
  EXPECT_EQ(Panes[0].kind, FileGroups);
  // Esc keeps the kind the pane showed; Down picks the users from the top.
  EXPECT_FALSE(fromFileGroups(" " + Esc));
  EXPECT_EQ(Panes[0].kind, FileGroups);
  // Had Esc opened the highlighted item instead, the missing protocol file would have brought the
  // message back.
  EXPECT_FALSE(MessageShown(FileNotFound));
  EXPECT_FALSE(fromFileGroups(" " + Down + Enter));
  EXPECT_EQ(Panes[0].kind, Users);
}

// Here no earlier manager left a kind to fall back to, so both panes end up with None. The pop-up
// must still open from that state, and Esc must still leave.
TEST_F(ProtUserApplTest, PaneShowingNothingStaysUsable) {
  RemoveTree(Host("PROTOCOL.EZY"));
  EXPECT_FALSE(StartAndRun("xy"));
  ASSERT_EQ(Panes[0].kind, None);
  EXPECT_EQ(Text(2, 11, 6), " None ");
  EXPECT_FALSE(StartAndRun("xy "));
  EXPECT_TRUE(Highlighted(2, 0));
  EXPECT_FALSE(StartAndRun("xy " + Down + Down + Enter));
  EXPECT_EQ(Panes[0].kind, Limits);
  EXPECT_TRUE(StartAndRun("xy" + Esc));
}

TEST_F(ProtUserApplTest, MissingAddOnFileReturnsToTheKindBeforeThePopup) {
  RemoveTree(Host("VX-APPL.BBS"));
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 4) + Enter, true));
  EXPECT_TRUE(MessageShown(FileNotFound));
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 4) + Enter + "x", true));
  EXPECT_EQ(Panes[0].kind, Protocols);
  EXPECT_EQ(Text(2, 11, 20), " [EZY]:protocol.ezy ");
  EXPECT_FALSE(MessageShown(FileNotFound));
  // From the users it is the users again.
  EXPECT_FALSE(StartAndRun(" " + Down + Enter + " " + Keys(Down, 3) + Enter + "x", true));
  // The pop-up opens on row 1 for the users, so three Downs, not four, reach the missing file on
  // row 4.
  EXPECT_EQ(Panes[0].kind, Users);
  EXPECT_EQ(Text(2, 11, 30), " [EZY]:users.bbs/usersext.bbs ");
}

TEST_F(ProtUserApplTest, UsersShowTheirDetailsAfterEveryKey) {
  const std::string toUsers = " " + Down + Enter;
  EXPECT_FALSE(StartAndRun(toUsers + Down));
  UserRecord second = User(1);
  EXPECT_EQ(Text(2, 13, 38), Line(" #00002-" + second.userName()));
  EXPECT_EQ(Text(30, 4, 35), PadRight(second.userName(), 35));
  EXPECT_EQ(Text(30, 5, 35), PadRight(second.detailText(), 35));
  // The number is compared with its leading zeros in five columns, so a value printed without them
  // would fail.
  EXPECT_EQ(Text(30, 6, 5), ZeroFillExact(second.detailNumber(), 5));
  EXPECT_TRUE(RunHasAttr(30, 4, 35, 0x07));
}

TEST_F(ProtUserApplTest, PgDnAndEndOnFourUsersChangeNothing) {
  const std::string users = ReadHostFile(Host(UsersFile()));
  // Cuts the file to four records of 128 bytes, fewer than the ten lines of a page, so there is no
  // further page to turn to.
  WriteHostFile(Host(UsersFile()), users.substr(0, 4 * 128));
  const std::string toUsers = " " + Down + Enter;
  EXPECT_FALSE(StartAndRun(toUsers + Down));
  ASSERT_EQ(Panes[0].kind, Users);
  EXPECT_EQ(Panes[0].lastIndex, 3);
  const ScreenImage before = Screen();
  for (const std::string& key : {PgDn, End, std::string("q"), std::string("o")}) {
    EXPECT_FALSE(StartAndRun(toUsers + Down + key));
    EXPECT_EQ(Panes[0].cursorLine, 1);
    EXPECT_EQ(Panes[0].topIndex, 0);
    EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0);
  }
  // Down stops on the fourth.
  EXPECT_FALSE(StartAndRun(toUsers + Keys(Down, 6)));
  EXPECT_EQ(Panes[0].cursorLine, 3);
  EXPECT_EQ(Text(2, 16, 38), Line(""));
}

TEST_F(ProtUserApplTest, HelpOnlyForProtocolsUsersAndApplications) {
  EXPECT_FALSE(StartAndRun(F1));
  EXPECT_EQ(Text(5, 5, 1), "\xDA");
  EXPECT_EQ(Text(70, 12, 1), "\xD9");
  // The complete first line is compared once; the other kinds only need its beginning to show that
  // the help opened.
  EXPECT_EQ(Text(6, 6, 63), "SPACE,F2 - CHOOSE PROTOCOL/USERS(/APPL/BOARD/ONE PLOVER ONLY!!)");
  EXPECT_EQ(Text(6, 11, 21), " ENTER,E - EDIT ENTRY");
  EXPECT_FALSE(StartAndRun(" " + Down + Enter + ";"));
  EXPECT_EQ(Text(6, 6, 8), "SPACE,F2");
  EXPECT_FALSE(StartAndRun(" " + Keys(Down, 4) + Enter + F1, true));
  EXPECT_EQ(Text(6, 6, 8), "SPACE,F2");
  // Limits, callers and the other add-on files have none.
  for (int item : {2, 3, 5, 6}) {
    // Without the help the screen after F1 must equal the one before it. The rows stand for the
    // limits, the last callers, the kick file and the last add-on file.
    const std::string open = " " + Keys(Down, item) + Enter;
    EXPECT_FALSE(StartAndRun(open, true));
    const ScreenImage before = Screen();
    EXPECT_FALSE(StartAndRun(open + F1, true));
    EXPECT_EQ(std::memcmp(before.data(), VideoMemory, VideoBytes), 0) << item;
  }
}

TEST_F(ProtUserApplTest, ProtocolCopiedIntoTheOtherPanesPosition) {
  const std::string before = ReadHostFile(Host("PROTOCOL.EZY"));
  ASSERT_EQ(before.size(), 60u * 478);
  // Right cursor on the free protocol 6, left on protocol 2.
  for (const std::string& copy : {F5, std::string("?")}) {
    WriteHostFile(Host("PROTOCOL.EZY"), before);
    // Tab goes to the right pane, five Downs to index 5, Tab back, and one Down to index 1. The
    // copy goes from the active pane's record to the other pane's position, here from byte 478 to
    // byte 2390.
    EXPECT_FALSE(StartAndRun(Tab + Keys(Down, 5) + Tab + Down + copy)) << copy;
    const std::string after = ReadHostFile(Host("PROTOCOL.EZY"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(5 * 478, 478), before.substr(1 * 478, 478));
    EXPECT_EQ(after.substr(0, 5 * 478), before.substr(0, 5 * 478));
    EXPECT_EQ(after.substr(6 * 478), before.substr(6 * 478));
    EXPECT_EQ(Text(42, 17, 38), Line(" #06-Ymodem"));
    EXPECT_EQ(Text(2, 17, 38), Line(" #06-Ymodem"));
    // Both cursors one down.
    EXPECT_EQ(Panes[0].cursorLine, 2);
    EXPECT_EQ(Panes[1].cursorLine, 6);
    EXPECT_TRUE(RunHasAttr(2, 14, 38, 0x70));
  }
}

TEST_F(ProtUserApplTest, F8AndItsUpperCasedStandInsEraseAProtocol) {
  const std::string before = ReadHostFile(Host("PROTOCOL.EZY"));
  // B is the scan code of F8 and b that of Ctrl-F5, so after upper-casing they are one command.
  for (const std::string& erase : {F8, std::string("B"), std::string("b"), CtrlF5}) {
    WriteHostFile(Host("PROTOCOL.EZY"), before);
    EXPECT_FALSE(StartAndRun(Down + erase)) << int(uint8_t(erase.back()));
    const std::string after = ReadHostFile(Host("PROTOCOL.EZY"));
    // An erased protocol is filled with zeros in place; the records after it keep their offsets.
    EXPECT_EQ(after.substr(478, 478), std::string(478, '\0')) << int(uint8_t(erase.back()));
    EXPECT_EQ(after.substr(0, 478), before.substr(0, 478));
    EXPECT_EQ(after.substr(2 * 478), before.substr(2 * 478));
    EXPECT_EQ(Text(2, 13, 38), Line(" #02-[UnUsed]"));
    EXPECT_EQ(Text(42, 13, 38), Line(" #02-[UnUsed]"));
    EXPECT_EQ(Panes[0].cursorLine, 2);
  }
}

TEST_F(ProtUserApplTest, ErasingTheLastAddOnRecordShortensTheFileInBothPanes) {
  // Both panes on the four kick records, the left cursor on the last one.
  const std::string kick = " " + Keys(Down, 5) + Enter;
  // Each pane gets its own pop-up selection, the right one first, so that the left pane is active
  // for the three Downs and the erase.
  const std::string keys = Tab + kick + Tab + kick + Keys(Down, 3);
  EXPECT_FALSE(StartAndRun(keys, true));
  ASSERT_EQ(Panes[0].kind, AddOnKick);
  ASSERT_EQ(Panes[1].kind, AddOnKick);
  ASSERT_EQ(Panes[0].lastIndex, 3);
  EXPECT_EQ(Text(2, 15, 38), Line(" #004-Spam King"));
  const std::string before = ReadHostFile(Host("VX-kick.BBS"));
  ASSERT_EQ(before.size(), 4u * 500);

  EXPECT_FALSE(StartAndRun(keys + F8, true));
  // Unlike a protocol, the last kick record is cut off: 2000 bytes become 1500. The third record
  // is already free, yet it stays, so one erase removes one record only.
  EXPECT_EQ(ReadHostFile(Host("VX-kick.BBS")), before.substr(0, 3 * 500));
  EXPECT_EQ(Panes[0].lastIndex, 2);
  // The right pane did not take part in the erase, but its last index must shrink too, or it would
  // point past the end of the file.
  EXPECT_EQ(Panes[1].lastIndex, 2);
  EXPECT_EQ(Panes[0].cursorLine, 2);
  for (int column : {2, 42}) {
    EXPECT_EQ(Text(column, 14, 38), Line(" #003-[UnUsed]"));
    EXPECT_EQ(Text(column, 15, 38), Line(""));
  }
  // The cursor cannot reach the record that is gone.
  WriteHostFile(Host("VX-kick.BBS"), before);
  EXPECT_FALSE(StartAndRun(keys + F8 + Down + Down, true));
  EXPECT_EQ(Panes[0].cursorLine, 2);
}

TEST_F(ProtUserApplTest, EnterEAndCtrlF8EditTheEntry) {
  const std::string before = ReadHostFile(Host("PROTOCOL.EZY"));
  for (const std::string& edit : {Enter, std::string("E"), std::string("e"), std::string("\0e", 2)}) {
    std::string label;
    StartProgram();
    // The callback runs when the keys are used up, that is while the editor waits. The label is
    // read there because Esc then removes the editor from the screen.
    OnKeyScriptDry([&] {
      label = Text(3, 3, 4);
      PushKeys(Esc);
    });
    // Esc ends just the editor; the manager goes on and runs out of keys, hence false.
    EXPECT_FALSE(Run(ProtUserApplManager, Down + edit)) << int(uint8_t(edit.back()));
    EXPECT_EQ(label, "Name") << int(uint8_t(edit.back()));
    // Left at once: the record is written back as it was, the editor gone.
    EXPECT_EQ(ReadHostFile(Host("PROTOCOL.EZY")), before);
    EXPECT_EQ(Text(2, 13, 38), Line(" #02-Ymodem"));
    // Unlike copying and erasing, editing leaves the cursor on the same record.
    EXPECT_TRUE(RunHasAttr(2, 13, 38, 0x70));
  }
}

TEST_F(ProtUserApplTest, UserEditedWritesBothFiles) {
  const std::string usersName = UsersFile();
  const std::string extName = std::string(SampleUserBaseDir) + "/USERSEXT.BBS";
  const std::string users = ReadHostFile(Host(usersName));
  const std::string ext = ReadHostFile(Host(extName));
  // The second user: its name (the first field), then its location, the first
  // field of the extension record, eighteen fields further down.
  const std::string keys = " " + Down + Enter + Down + Enter + Enter + std::string(40, '\b') + "Renamed\r" +
                           Keys(Down, 18) + Enter + std::string(30, '\b') + "Upper Brindle\r" + Esc;
  EXPECT_FALSE(StartAndRun(keys));
  const std::string usersAfter = ReadHostFile(Host(usersName));
  const std::string extAfter = ReadHostFile(Host(extName));
  ASSERT_EQ(usersAfter.size(), users.size());
  ASSERT_EQ(extAfter.size(), ext.size());
  // Strings are stored with their length in the first byte, so the name field takes 36 bytes and
  // the comparison goes on at 128 + 36.
  EXPECT_EQ(usersAfter.substr(128, 8), "\x07Renamed");
  EXPECT_EQ(usersAfter.substr(0, 128), users.substr(0, 128));
  EXPECT_EQ(usersAfter.substr(128 + 36), users.substr(128 + 36));
  // Extension records are 320 bytes long, so the second one starts at 320; 0x0d is the length 13
  // of the new location.
  EXPECT_EQ(extAfter.substr(320, 14), "\x0dUpper Brindle");
  EXPECT_EQ(extAfter.substr(0, 320), ext.substr(0, 320));
  EXPECT_EQ(extAfter.substr(320 + 26), ext.substr(320 + 26));
  // The list and the details show the new name.
  EXPECT_EQ(Text(2, 13, 38), Line(" #00002-Renamed"));
  EXPECT_EQ(Text(30, 4, 35), PadRight("Renamed", 35));
}

TEST_F(ProtUserApplTest, ProtocolMovedWithF6) {
  const std::string before = ReadHostFile(Host("PROTOCOL.EZY"));
  for (const std::string& move : {F6, std::string("@")}) {
    WriteHostFile(Host("PROTOCOL.EZY"), before);
    EXPECT_FALSE(StartAndRun(Tab + Keys(Down, 5) + Tab + Down + move)) << int(uint8_t(move.back()));
    const std::string after = ReadHostFile(Host("PROTOCOL.EZY"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(5 * 478, 478), before.substr(1 * 478, 478));
    // A move is the copy followed by the erase of the source, which leaves zeros and not a gap
    // closed by the later records.
    EXPECT_EQ(after.substr(1 * 478, 478), std::string(478, '\0'));
    EXPECT_EQ(after.substr(0, 478), before.substr(0, 478));
    EXPECT_EQ(after.substr(6 * 478), before.substr(6 * 478));
    EXPECT_EQ(Text(42, 13, 38), Line(" #02-[UnUsed]"));
    EXPECT_EQ(Text(42, 17, 38), Line(" #06-Ymodem"));
  }
}

}  // namespace
