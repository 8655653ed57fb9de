// The DOS keyboard on the headless backend: the byte queue, presenting
// before a wait, the end of a key script, and pastes among the keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/key_script.h"
#include "platform/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    ResetKeyboard();
    ResetCrt();
  }
  void TearDown() override { ResetKeyboard(); }
};

TEST_F(Keyboard, DeliversPushedBytesThenEndsTheScript) {
  PushKeys(std::string("a\0;", 3));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), ';');
  EXPECT_FALSE(KeyPressed());
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
  EXPECT_THROW(WaitForInput(), KeyScriptExhausted);
}

TEST_F(Keyboard, PresentsBeforeWaitingButNotWhileKeysAreReady) {
  PushKeys("x");
  int before = HeadlessPresentCount();
  Write("HELLO");
  EXPECT_EQ(ReadKey(), 'x');  // ready: no wait, no present
  EXPECT_EQ(HeadlessPresentCount(), before);
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
  EXPECT_EQ(HeadlessPresentCount(), before + 1);
  ASSERT_EQ(HeadlessLastFrame().size(), size_t(VideoBytes));
  EXPECT_EQ(std::memcmp(HeadlessLastFrame().data(), VideoMemory, VideoBytes), 0);
  EXPECT_EQ(HeadlessLastFrame()[0], 'H');
}

TEST_F(Keyboard, TerminalBytesAreDecodedAndALoneEscResolvesWhenTheProgramWaits) {
  PushTerminalBytes("\x1b[17;2~\x1b");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 89);  // Shift-F6
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
}

TEST_F(Keyboard, APasteWaitsAtItsPlaceForTheLineEditor) {
  PushKeys("a");
  PushPaste("B@");
  PushKeys("b");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());  // the paste is next, not a key
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "B@");
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(Keyboard, APasteNobodyTakesNeverBecomesKeys) {
  PushPaste("B@");  // in a manager: "B" would erase, "@" move
  PushKeys("\r");
  EXPECT_EQ(ReadKey(), '\r');
  std::string text;
  EXPECT_FALSE(TakePastedText(text));
  EXPECT_THROW(ReadKey(), KeyScriptExhausted);
}

TEST_F(Keyboard, TerminalPasteArrivesAsPaste) {
  PushTerminalBytes("\x1b[200~x\xE2\x96\x91\x1b[201~");
  EXPECT_FALSE(KeyPressed());
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "x\xB0");
}

TEST_F(Keyboard, KeysReadWithAPasteStayInTheirPlace) {
  PushTerminalBytes("x\x1b[200~abc\x1b[201~\r");
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());  // the paste comes before Enter
  std::string text;
  ASSERT_TRUE(TakePastedText(text));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ReadKey(), '\r');
}

TEST_F(Keyboard, UseHeadlessBackendStartsAFreshCopy) {
  Write("Z");
  PresentNow();
  EXPECT_GE(HeadlessPresentCount(), 1);
  UseHeadlessBackend();
  EXPECT_EQ(HeadlessPresentCount(), 0);
  EXPECT_EQ(HeadlessLastFrame()[0], 0);
}

TEST(TerminalSession, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(StartTerminalSessionOn(fds[0], fds[1]));
  EXPECT_FALSE(TerminalSessionError().empty());
  EXPECT_FALSE(TerminalSessionActive());
  EXPECT_TRUE(Backend().IsHeadless());
  EndTerminalSession();  // harmless without a session
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
