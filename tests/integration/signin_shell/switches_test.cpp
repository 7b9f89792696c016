// The command-line sign-in switches: in this process against the fake platform, and the real
// program without any display, against a real keyring.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "fixture.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/marker.h"
#include "signin/switches.h"
#include "support.h"

extern char** environ;

namespace {

using json = nlohmann::json;
using shared_signin::SharedRecord;
using shell::SigninSwitch;
using shell::SwitchOutcome;

// This token has to show up in the body of the logout request.
constexpr char kRefresh[] = "sekrit-refresh-000000000000001";
const SharedRecord kStored{1, "u_test", kRefresh, 1700000000000};

// The three states a switch can find in the keyring: a valid record, nothing, or an entry that is
// there but does not parse as a record.
enum class Keyring { Record, None, Invalid };

// Writes or deletes the entry outright, so it does not matter what an earlier case left behind.
void prepare(Keyring keyring) {
  if (keyring == Keyring::Record) signin_shell_test::store_record(kStored);
  if (keyring == Keyring::None) signin_shell_test::delete_record();
  if (keyring == Keyring::Invalid) {
    // A record another shell might have left half-written: it reads as none.
    ASSERT_TRUE(shared_signin::store_shared_record(shared_signin::vault_target(), R"({"v":1,"user_id":"u"})"));
  }
}

// There is no SetUp() of its own, so each test chooses the keyring state with prepare(). The lock
// wait of 500 ms keeps the busy cases short.
class SwitchesTest : public signin_test::PlatformTest {
 protected:
  shared_signin::SigninContext context() {
    return {shared_signin::vault_target(), dir_.path(), std::chrono::milliseconds(500),
            shared_signin::signin_http_client(platform_->endpoint())};
  }
};

TEST_F(SwitchesTest, SignoutRemovesTheRecordEverywhere) {
  prepare(Keyring::Record);
  auto ctx = context();
  // The outcome is compared as a whole: a flag, the line to print and the exit status. The flag is
  // true in the failing rows below, whose line belongs on standard error.
  EXPECT_EQ(shell::run_signin_switch(SigninSwitch::Signout, ctx),
            (SwitchOutcome{false, "shared sign-in: signed out (record removed)\n", 0}));
  auto logouts = platform_->requests_to("/api/auth/logout");
  ASSERT_EQ(logouts.size(), 1u);
  // The comparison is on the exact text, so the order of the members and the missing blanks count
  // too. The request must name the stored refresh token and ask for the sign-out everywhere.
  EXPECT_EQ(logouts[0]["body"], std::string(R"({"everywhere":true,"refreshToken":")") + kRefresh + "\"}");
  EXPECT_FALSE(signin_shell_test::stored_record());
  // The marker reads as 0 while nobody has signed out in this new directory, so a larger value
  // shows that the sign-out wrote it.
  std::int64_t marker = shared_signin::read_signed_out_at(dir_.path());
  EXPECT_GT(marker, 0);

  // Once more: nothing left to remove, no request, and the marker still grows.
  platform_->mark();
  EXPECT_EQ(shell::run_signin_switch(SigninSwitch::Signout, ctx),
            (SwitchOutcome{false, "shared sign-in: signed out (no record)\n", 0}));
  EXPECT_TRUE(platform_->requests().empty());
  EXPECT_GT(shared_signin::read_signed_out_at(dir_.path()), marker);
}

TEST_F(SwitchesTest, OutcomeByKeyringAndLock) {
  // One switch run with a given keyring state, with or without another process holding the lock.
  struct Case {
    SigninSwitch which;
    Keyring keyring;
    bool locked;
    SwitchOutcome expected;
  };
  const std::vector<Case> cases = {
      {SigninSwitch::State, Keyring::Record, false, {false, "shared sign-in: signed in\n", 0}},
      {SigninSwitch::State, Keyring::None, false, {false, "shared sign-in: signed out\n", 0}},
      {SigninSwitch::State, Keyring::Invalid, false, {false, "shared sign-in: signed out\n", 0}},
      // The state is read without the lock.
      {SigninSwitch::State, Keyring::Record, true, {false, "shared sign-in: signed in\n", 0}},
      {SigninSwitch::Signout, Keyring::Invalid, false, {false, "shared sign-in: signed out (no record)\n", 0}},
      {SigninSwitch::Signout, Keyring::Record, true, {true, "shared sign-in: sign-out failed (busy)\n", 2}},
      {SigninSwitch::Signout, Keyring::None, true, {true, "shared sign-in: sign-out failed (busy)\n", 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.line);
    prepare(c.keyring);
    // The optional starts a holder only for locked rows. It is destroyed at the end of each round,
    // so the next row finds the lock free.
    std::optional<signin_shell_test::LockHolder> other;
    if (c.locked) {
      other.emplace(dir_.path());
      ASSERT_TRUE(other->holding());
    }
    // The rows share one directory and earlier sign-outs have moved the marker, so each row
    // compares with the value just before its own run.
    std::int64_t marker = shared_signin::read_signed_out_at(dir_.path());
    auto ctx = context();
    EXPECT_EQ(shell::run_signin_switch(c.which, ctx), c.expected);
    // Only a sign-out that ran moves the marker; a busy one leaves the record too.
    bool signed_out = c.which == SigninSwitch::Signout && c.expected.status == 0;
    // Both directions are checked: after a successful sign-out the marker must have grown, and
    // after a state query or a busy sign-out it must not have.
    EXPECT_EQ(shared_signin::read_signed_out_at(dir_.path()) > marker, signed_out);
    // An invalid entry reads as none, so a value is expected only where prepare() stored a valid
    // record.
    if (c.which == SigninSwitch::State || !signed_out) {
      EXPECT_EQ(signin_shell_test::stored_record().has_value(), c.keyring == Keyring::Record);
    }
  }
}

// ---------------------------------------------------------------- the real program

struct ProgramRun {
  // Stays at -1 when the program could not be started at all.
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell with these arguments (argv[0] given), no display at all and the sign-in folder `dir`.
ProgramRun run_shell(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  // The environment is copied without the display variables and without the two settings appended
  // below, so the child sees one value for each setting and cannot reach a display.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("RAVLO_SIGNIN_DIR=") || entry.starts_with("RAVLO_SHARED_SIGNIN="))
      continue;
    env_text.emplace_back(entry);
  }
  env_text.push_back("RAVLO_SIGNIN_DIR=" + dir.string());
  // The switches do not look at the on/off switch of the shared sign-in.
  env_text.push_back("RAVLO_SHARED_SIGNIN=0");
  // The pointers are taken only after the last string was added, because a growing vector moves
  // its strings and would leave them dangling.
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The arguments are copied because posix_spawn takes pointers to writable characters.
  std::vector<std::string> argv_text = args;
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The output files lie beside the sign-in folder, not in it, so they do not mix with the
  // program's own files. Each run truncates what the run before wrote.
  auto out_path = dir.parent_path() / "run.out";
  auto err_path = dir.parent_path() / "run.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  ProgramRun run;
  // The program is started by its path and not by args[0], so a case can pass any name as argv[0],
  // even a switch.
  if (posix_spawn(&pid, SIGNIN_SHELL_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The same convention as a shell: the exit status, or 128 plus the signal number.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The child has ended by now, so both files are complete.
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

// No fake platform is started here. The rows fit that: none signs out a valid record unless the
// lock is held elsewhere, so no row expects a logout request to succeed.
TEST(ShellProgram, SwitchesRunWithoutAnyDisplay) {
  signin_test::TempDir root;
  // Only the parent directory is created by the test, and it also takes run.out and run.err.
  const auto dir = root.path() / "signin";
  // The arguments include argv[0]. record_after tells whether a valid record must be readable once
  // the program has ended.
  struct Case {
    std::vector<std::string> args;
    Keyring keyring;
    bool locked;
    std::string out, err;
    int status;
    bool record_after;
  };
  const std::string state_in = "shared sign-in: signed in\n";
  const std::string state_out = "shared sign-in: signed out\n";
  const std::vector<Case> cases = {
      {{"ravlo-velquin", "--ravlo-signin-state"}, Keyring::Record, false, state_in, "", 0, true},
      {{"ravlo-velquin", "--ravlo-signin-state"}, Keyring::None, false, state_out, "", 0, false},
      {{"ravlo-velquin", "--ravlo-signin-state"}, Keyring::Invalid, false, state_out, "", 0, false},
      // Both switches, in either order: the state wins and nothing is signed out.
      {{"ravlo-velquin", "--ravlo-signout", "--ravlo-signin-state"}, Keyring::Record, false, state_in, "", 0, true},
      {{"ravlo-velquin", "--ravlo-signin-state", "--ravlo-signout"}, Keyring::Record, true, state_in, "", 0, true},
      {{"ravlo-velquin", "x", "--ravlo-signout"}, Keyring::None, false, "shared sign-in: signed out (no record)\n", "",
       0, false},
      // A program file named like the switch signs out too.
      {{"--ravlo-signout"}, Keyring::Invalid, false, "shared sign-in: signed out (no record)\n", "", 0, false},
      {{"ravlo-velquin", "--ravlo-signout"}, Keyring::Record, true, "", "shared sign-in: sign-out failed (busy)\n", 2,
       true},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    // Names the failing row by its command line, for instance " ravlo-velquin --ravlo-signout".
    SCOPED_TRACE(shown);
    prepare(c.keyring);
    // Declared inside the loop, so the holder lives through the run and releases the lock before
    // the next row.
    std::optional<signin_shell_test::LockHolder> other;
    if (c.locked) {
      other.emplace(dir);
      ASSERT_TRUE(other->holding());
    }
    ProgramRun run = run_shell(c.args, dir);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    // The sign-in log is not written by the switches; only a failure line goes to standard error.
    EXPECT_EQ(run.err.find("[ravlo-signin]"), std::string::npos) << run.err;
    // Only a part of the text is searched for, because libraries may write lines of their own to
    // standard error.
    if (!c.err.empty()) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // A sign-out that fails as busy must leave the record, and so must a state query.
    EXPECT_EQ(signin_shell_test::stored_record().has_value(), c.record_after);
  }
}

TEST(ShellProgram, LookAlikesAreNoSwitches) {
  signin_test::TempDir root;
  const auto dir = root.path() / "signin";
  // Stored once for all rounds: none of these arguments may remove the record, and the check at
  // the end of a round would catch one that did.
  prepare(Keyring::Record);
  // A switch has to match exactly; an added value or other letter case makes it an ordinary
  // argument.
  for (const char* arg : {"--ravlo-signout=1", "--RAVLO-SIGNOUT", "--ravlo-signin-state=1", "--Ravlo-Signin-State"}) {
    SCOPED_TRACE(arg);
    // Without a display the program goes on to its application phase and cannot start it.
    ProgramRun run = run_shell({"ravlo-velquin", arg}, dir);
    // Neither switch may have run, since each of their lines begins with this text.
    EXPECT_EQ(run.out.find("shared sign-in"), std::string::npos);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("error while running ravlo desktop shell"), std::string::npos) << run.err;
    EXPECT_TRUE(signin_shell_test::stored_record());
  }
}

}  // namespace
