// The store killed at every file call: a child process runs a script of
// store operations and is killed before its n-th create, write, link,
// rename or unlink, for every n. Whatever the point, the files then load
// as the store stood after the last operation that returned, or after the
// one that was under way; nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/StoreTestFiles.h"
#include "support/TempHome.h"

namespace {

using namespace storetest;
constexpr std::uint32_t kOwner = 987654321;

enum class Kind { Append, Rewrite, Remove, RemoveKey, Batch, Flush };

struct Op {
  Kind kind;
  int slot = 0;  // the object it works on (a batch: the first of three)
  int key = 0;
  int size = 0;  // text length written (Append, Rewrite)
};

// Appends, rewrites of the same and of other sizes (inside and across a
// 4 KiB block), removals, a batch and records under key 0.
const std::vector<Op>& Script() {
  static const std::vector<Op> script = {
      {Kind::Append, 0, 5, 20},    {Kind::Append, 1, 0, 30},   {Kind::Append, 2, 5, 25},
      {Kind::Append, 3, 7, 40},    {Kind::Rewrite, 1, 0, 30},  {Kind::Rewrite, 0, 5, 50},
      {Kind::Remove, 2},           {Kind::Batch, 4, 7, 12},    {Kind::Rewrite, 3, 7, 10},
      {Kind::Remove, 0},           {Kind::RemoveKey, 0, 7},    {Kind::Append, 7, 3, 4000},
      {Kind::Rewrite, 7, 3, 4000}, {Kind::Append, 8, 0, 15},   {Kind::Remove, 1},
      {Kind::Flush},               {Kind::Rewrite, 5, 7, 12},  {Kind::Append, 9, 4, 8},
      {Kind::Remove, 9},           {Kind::Remove, 8},          {Kind::Rewrite, 6, 7, 33},
      {Kind::Remove, 5},           {Kind::Remove, 7},          {Kind::Remove, 6},
      {Kind::Append, 10, 2, 18},   {Kind::Rewrite, 10, 2, 18},
  };
  return script;
}

constexpr int kSlots = 11;

// What the store holds: slot -> (key, value, text).
using Model = std::map<int, std::tuple<std::int32_t, std::int32_t, std::string>>;

std::string TextFor(int step, int size) { return std::string(static_cast<std::size_t>(size), static_cast<char>('a' + step % 26)); }

void ApplyToModel(Model& model, int step, const Op& op) {
  switch (op.kind) {
    case Kind::Append:
    case Kind::Rewrite:
      model[op.slot] = {op.key, step, TextFor(step, op.size)};
      break;
    case Kind::Batch:
      for (int i = 0; i < 3; ++i) model[op.slot + i] = {op.key + i * 0, step * 10 + i, TextFor(step + i, op.size + i)};
      break;
    case Kind::Remove:
      model.erase(op.slot);
      break;
    case Kind::RemoveKey:
      for (auto it = model.begin(); it != model.end();) it = std::get<0>(it->second) == op.key ? model.erase(it) : ++it;
      break;
    case Kind::Flush:
      break;
  }
}

// Runs one step on the store; false when the store reports a failure.
bool ApplyToStore(BCRecordStore& store, std::vector<std::unique_ptr<Rec>>& objects, int step, const Op& op) {
  auto set = [&](int slot, std::int32_t value, std::string text) {
    if (!objects[static_cast<std::size_t>(slot)]) objects[static_cast<std::size_t>(slot)] = std::make_unique<Rec>();
    objects[static_cast<std::size_t>(slot)]->value = value;
    objects[static_cast<std::size_t>(slot)]->text = std::move(text);
    return objects[static_cast<std::size_t>(slot)].get();
  };
  switch (op.kind) {
    case Kind::Append:
      return store.Save(1, op.key, set(op.slot, step, TextFor(step, op.size))) != nullptr;
    case Kind::Rewrite:
      return store.Save(0, op.key, set(op.slot, step, TextFor(step, op.size))) != nullptr;
    case Kind::Batch: {
      store.BeginBatch();
      bool ok = true;
      for (int i = 0; i < 3; ++i)
        ok = store.Save(1, op.key, set(op.slot + i, step * 10 + i, TextFor(step + i, op.size + i))) != nullptr && ok;
      return store.EndBatch() && ok;
    }
    case Kind::Remove:
      return store.Remove(objects[static_cast<std::size_t>(op.slot)].get(), -1, 1) == 1;
    case Kind::RemoveKey:
      return store.RemoveKey(op.key) == 1;
    case Kind::Flush:
      return store.Flush() == 1;
  }
  return false;
}

long g_killAt = 0;
long g_calls = 0;

bool CountOrKill(BCStoreFileCall, const char*) {
  if (++g_calls == g_killAt) raise(SIGKILL);
  return true;
}

struct Config {
  int enciphered;
  int threshold;
};

// Child: runs the script, writing each finished step's number to the pipe,
// and at the end -1 and the number of file calls made.
[[noreturn]] void RunChild(const Config& config, const std::string& base, long killAt, int out) {
  g_killAt = killAt;
  g_calls = 0;
  SetRecordStoreFileHook(CountOrKill);
  BCRecordStore store;
  store.Open(base.c_str(), kOwner, config.enciphered, config.threshold);
  if (!store.LoadIndex()) _exit(3);
  std::vector<std::unique_ptr<Rec>> objects(kSlots);
  const std::vector<Op>& script = Script();
  for (int step = 0; step < static_cast<int>(script.size()); ++step) {
    if (!ApplyToStore(store, objects, step, script[static_cast<std::size_t>(step)])) _exit(4);
    if (::write(out, &step, sizeof step) != sizeof step) _exit(5);
  }
  store.Close();
  int end = -1;
  if (::write(out, &end, sizeof end) != sizeof end || ::write(out, &g_calls, sizeof g_calls) != sizeof g_calls) _exit(5);
  _exit(0);
}

struct ChildRun {
  pid_t pid = -1;
  int in = -1;
  std::string base;
  long killAt = 0;
};

ChildRun Start(const Config& config, const std::string& dir, long killAt) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ChildRun run;
  run.base = dir + "/100";
  run.killAt = killAt;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(config, run.base, killAt, fds[1]);
  }
  ::close(fds[1]);
  run.pid = pid;
  run.in = fds[0];
  return run;
}

// Reads what the child reported: the steps finished, and (when it ran to
// the end) the number of its file calls.
int Finish(ChildRun& run, long* calls, int* status) {
  int finished = 0;
  int step;
  while (::read(run.in, &step, sizeof step) == sizeof step) {
    if (step < 0) {
      long count = 0;
      if (::read(run.in, &count, sizeof count) == sizeof count) *calls = count;
      break;
    }
    finished = step + 1;
  }
  ::close(run.in);
  ::waitpid(run.pid, status, 0);
  return finished;
}

using Content3 = std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>;

Content3 Sorted(const Model& model) {
  Content3 out;
  for (const auto& [slot, record] : model) out.push_back(record);
  std::sort(out.begin(), out.end());
  return out;
}

class RecordStoreKill : public ::testing::TestWithParam<Config> {
 protected:
  BCRecordStore* OpenStore(BCRecordStore& store, const std::string& base) {
    store.Open(base.c_str(), kOwner, GetParam().enciphered, GetParam().threshold);
    return &store;
  }
  // The files as a kill left them hold the store of `finished` steps or of
  // one step more, and take further records.
  void Check(const std::string& base, int finished, long killAt) {
    SCOPED_TRACE("killed before file call " + std::to_string(killAt) + ", after step " + std::to_string(finished));
    const std::vector<Op>& script = Script();
    Model before;
    for (int step = 0; step < finished; ++step) ApplyToModel(before, step, script[static_cast<std::size_t>(step)]);
    Model after = before;
    if (finished < static_cast<int>(script.size()))
      ApplyToModel(after, finished, script[static_cast<std::size_t>(finished)]);
    BCRecordStore store;
    OpenStore(store, base);
    ASSERT_EQ(store.LoadIndex(), 1);
    ASSERT_EQ(store.IsRefused(), 0);
    Content content = ReadContent(store);
    EXPECT_EQ(content.unreadable, 0);
    std::sort(content.records.begin(), content.records.end());
    bool matches = content.records == Sorted(before) || content.records == Sorted(after);
    EXPECT_TRUE(matches) << "found " << content.records.size() << " records; expected " << before.size() << " or "
                         << after.size();
    // Only the store's own two files are left.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(base).parent_path())) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "100.idx" || name == "100.dat") << name;
    }
    Rec later(-1, "later");
    ASSERT_NE(store.Save(1, 6, &later), nullptr);
    store.Close();
    BCRecordStore reopened;
    OpenStore(reopened, base);
    ASSERT_EQ(reopened.LoadIndex(), 1);
    Content again = ReadContent(reopened);
    EXPECT_EQ(again.records.size(), content.records.size() + 1);
    EXPECT_EQ(again.unreadable, 0);
  }

  testsupport::TempHome m_home;
};

TEST_P(RecordStoreKill, EveryKillPointLeavesTheStoreBeforeOrAfterTheStepUnderWay) {
  // A run without a kill counts the calls and must end with the script's store.
  long calls = 0;
  int status = 0;
  ChildRun full = Start(GetParam(), m_home.Path() + "/full", 0);
  ASSERT_GT(full.pid, 0);
  int finished = Finish(full, &calls, &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(finished, static_cast<int>(Script().size()));
  ASSERT_GT(calls, 20);
  Check(full.base, finished, 0);
  // Kill points run several at a time, each in its own folder.
  constexpr long kAtOnce = 6;
  for (long first = 1; first <= calls; first += kAtOnce) {
    std::vector<ChildRun> runs;
    for (long at = first; at < first + kAtOnce && at <= calls; ++at)
      runs.push_back(Start(GetParam(), m_home.Path() + "/kill" + std::to_string(at - first), at));
    for (ChildRun& run : runs) {
      ASSERT_GT(run.pid, 0);
      long ignored = 0;
      int done = Finish(run, &ignored, &status);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill point " << run.killAt << ": " << status;
      Check(run.base, done, run.killAt);
    }
  }
}

std::string ConfigName(const ::testing::TestParamInfo<Config>& info) {
  return std::string(info.param.enciphered ? "Enciphered" : "Plain") + "Threshold" + std::to_string(info.param.threshold);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordStoreKill,
                         ::testing::Values(Config{0, 2}, Config{0, 3}, Config{0, 100}, Config{1, 2}, Config{1, 3},
                                           Config{1, 100}),
                         ConfigName);

}  // namespace
