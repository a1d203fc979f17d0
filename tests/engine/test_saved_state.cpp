// What keeps the player's state whole across crashes, wrong values and a second copy of the
// game: changes written together, data files read as bounded regular files, the folder lock,
// outside text made valid UTF-8, the clock's range, and a form post that follows no redirect.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tc/base64.h"
#include "tc/change.h"
#include "tc/clock.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/http.h"
#include "tc/log.h"
#include "tc/settings.h"
#include "tc/utf8.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test: the process id keeps parallel runs apart and the counter
// keeps folders within one run apart. It is emptied first, because a killed run may have left one
// under a reused process id.
struct Dir {
  fs::path path;
  Dir() {
    static int n = 0;
    path = fs::temp_directory_path() / ("tc-state-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Dir() { fs::remove_all(path); }
};

std::string read(const fs::path& p) { return tc::readFile(p).value_or("(missing)"); }

// A store of one text, as the game's stores are of their values.
class TextStore : public tc::SavedStore {
 public:
  explicit TextStore(fs::path file) : file_(std::move(file)) {}
  // Called here and not left to the base class: once this destructor is done, text and file_ are
  // gone and a virtual call no longer reaches currentContent of this class.
  ~TextStore() override { leavingStore(); }
  std::string text;
  int written = 0, failed = 0;
  bool save() { return tc::saveStore(*this); }
  // Hands out the text as it is at the moment of the call. The mode is octal, 0644, which the JSON
  // records further down write as 420.
  tc::FileContent currentContent() const override { return {file_, text, 0644}; }
  void contentWritten(bool ok) override { ++(ok ? written : failed); }

 private:
  fs::path file_;
};

// Makes atomic writes fail with the given errno for as long as it lives. The destructor lifts this
// even when a test leaves early, so later tests can write again.
struct WriteError {
  explicit WriteError(int e) { tc::setAtomicWriteError(e); }
  ~WriteError() { tc::setAtomicWriteError(std::nullopt); }
};

}  // namespace

TEST(Change, StoresSavedInsideAChangeAreWrittenTogetherWhenItEnds) {
  Dir d;
  TextStore a(d.path / "a.dat"), b(d.path / "b.dat");
  a.text = "a1";
  ASSERT_TRUE(a.save());  // outside a change: at once
  EXPECT_EQ(read(d.path / "a.dat"), "a1");
  {
    tc::Change change("both");
    a.text = "a2";
    b.text = "b2";
    // Inside a change, true means the store has joined it, not that its file is on disk; the
    // checks below still see the old contents.
    EXPECT_TRUE(a.save());
    EXPECT_TRUE(b.save());
    EXPECT_TRUE(a.save());  // twice is once
    {
      // Its end must write nothing, as only the outermost change does. The checks that follow run
      // after it has closed and before the outer one has.
      tc::Change inner("joins the outer one");
      EXPECT_TRUE(b.save());
    }
    EXPECT_EQ(read(d.path / "a.dat"), "a1") << "nothing is written before the change ends";
    EXPECT_FALSE(fs::exists(d.path / "b.dat"));
  }
  EXPECT_EQ(read(d.path / "a.dat"), "a2");
  EXPECT_EQ(read(d.path / "b.dat"), "b2");
  EXPECT_FALSE(fs::exists(d.path / tc::kPendingChangeFile)) << "the record goes once both are on disk";
  // One write outside the change and one for the change, although a was saved twice inside it. For
  // b, the saves in the outer and inner change likewise make one write.
  EXPECT_EQ(a.written, 2);
  EXPECT_EQ(b.written, 1);
}

TEST(Change, AChangeCutShortIsFinishedFromItsRecordAtTheNextStart) {
  Dir d;
  // The length is passed because the text starts with a zero byte, where a plain C string would
  // end: 1 + 1 + 6 + 1 = 9 bytes. The literal is split since the b of "binary" is a hex digit and
  // would join the escape before it.
  std::string items = std::string(
      "\0\x01"
      "binary"
      "\xff",
      9);
  // The folder as a crash would leave it: old files in place, the record complete, none of it
  // applied. The record replaces one file, creates settings.json, which isn't there yet, and
  // removes the third.
  std::ofstream(d.path / "items.dat") << "old items";
  std::ofstream(d.path / "account.json") << "{}";
  nlohmann::json record = {
      {"change", "daily reward"},
      {"files",
       {{{"name", "items.dat"}, {"mode", 0644}, {"data", tc::base64Encode(items)}},
        {{"name", "settings.json"}, {"mode", 0644}, {"data", tc::base64Encode(R"({"ints":{"dayLogin":3}})")}},
        {{"name", "account.json"}, {"remove", true}}}}};
  std::ofstream(d.path / tc::kPendingChangeFile) << record.dump();
  tc::LogCapture log;
  {
    tc::Engine engine({.dataDir = d.path});  // the start finishes the change before reading
    // Gives 3 only if the record was applied before the settings were read, since no settings file
    // existed until then.
    EXPECT_EQ(engine.settings().getInt("dayLogin"), 3);
  }
  EXPECT_EQ(read(d.path / "items.dat"), items);
  EXPECT_FALSE(fs::exists(d.path / "account.json"));
  EXPECT_FALSE(fs::exists(d.path / tc::kPendingChangeFile));
  EXPECT_TRUE(log.contains("Finished the change \"daily reward\""));
  // Done twice is done once: a second start finds nothing to do.
  EXPECT_EQ(tc::finishInterruptedChange(d.path), "");
}

TEST(Change, ARecordThatIsNotOursIsKeptAsideAndNothingApplied) {
  // The cases break the record at different points: the JSON itself, the shape of the list, names
  // that leave the folder or aren't text, data that doesn't decode, and modes or remove flags that
  // are absent, of the wrong type or out of range. One bad entry is enough to refuse the whole
  // record.
  const std::string cases[] = {
      "not json",
      "[]",
      R"({"files":{}})",
      R"({"files":[{"name":"../outside","mode":420,"data":"eA=="}]})",
      R"({"files":[{"name":"a/b","mode":420,"data":"eA=="}]})",
      R"({"files":[{"name":"items.dat","mode":420,"data":"not base64!"}]})",
      R"({"files":[{"name":"items.dat","mode":"420","data":"eA=="}]})",
      R"({"files":[{"name":"items.dat","mode":99999,"data":"eA=="}]})",
      R"({"files":[{"name":"items.dat","remove":"yes"}]})",
      R"({"files":[{"name":"items.dat","data":"eA=="}]})",
      R"({"files":[{"name":5,"mode":420,"data":"eA=="}]})",
      R"({"files":[]})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    Dir d;
    std::ofstream(d.path / "items.dat") << "kept";
    std::ofstream(d.path / tc::kPendingChangeFile) << text;
    tc::LogCapture log;
    // The result is a message for the player or log, with "damaged" in it for a refused record; an
    // empty one means there was nothing to tell.
    const std::string said = tc::finishInterruptedChange(d.path);
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(read(d.path / "items.dat"), "kept");
    EXPECT_FALSE(fs::exists(d.path / tc::kPendingChangeFile));
    EXPECT_TRUE(fs::exists(d.path / (std::string(tc::kPendingChangeFile) + ".broken-1")));
    // Where the name "../outside" would have landed had it been joined to the folder unchecked.
    EXPECT_FALSE(fs::exists(d.path.parent_path() / "outside"));
  }
}

TEST(Change, AChangeTheDiskRefusedKeepsItsStoresBoundUntilTheyAreWrittenWhole) {
  Dir d;
  TextStore a(d.path / "a.dat"), b(d.path / "b.dat"), other(d.path / "other.dat");
  a.text = "a1";
  b.text = "b1";
  {
    // Puts known contents on disk for both files, so the refused change has something to leave
    // untouched.
    tc::Change change("first");
    a.save();
    b.save();
  }
  tc::LogCapture log;
  {
    // Declared before the change, so it is destroyed after it: whatever the change still tries as
    // it closes meets the full disk too.
    WriteError full(ENOSPC);
    tc::Change change("refused");
    a.text = "a2";
    b.text = "b2";
    a.save();
    b.save();
    // Committed by hand because a destructor can't report the failure.
    EXPECT_FALSE(change.commit());
  }
  EXPECT_EQ(read(d.path / "a.dat"), "a1");
  EXPECT_EQ(read(d.path / "b.dat"), "b1");
  EXPECT_GE(a.failed, 1);

  // A store outside the change saves on its own as before.
  other.text = "alone";
  EXPECT_TRUE(other.save());
  EXPECT_EQ(read(d.path / "b.dat"), "b1");

  // The next save of either writes both: never a's new value beside b's old one.
  a.text = "a3";
  EXPECT_TRUE(a.save());
  EXPECT_EQ(read(d.path / "a.dat"), "a3");
  // Nobody saved b again. It is written along with a because the refused change bound the two, and
  // it brings the value it held then, b2.
  EXPECT_EQ(read(d.path / "b.dat"), "b2");
  EXPECT_FALSE(fs::exists(d.path / tc::kPendingChangeFile));

  // Bound no more: each saves alone again.
  b.text = "b4";
  EXPECT_TRUE(b.save());
  EXPECT_EQ(read(d.path / "a.dat"), "a3");
}

TEST(DataFiles, AnythingButABoundedRegularFileIsUnusableAtOnce) {
  Dir d;
  // Each path would trip a plain open and read in its own way: opening a FIFO waits for a writer,
  // /dev/zero never ends, a folder has no bytes to read, the big file is 10 MiB, and the dangling
  // link has no target.
  const fs::path fifo = d.path / "fifo", dev = d.path / "zero", dir = d.path / "dir", big = d.path / "big",
                 dangling = d.path / "dangling", fine = d.path / "fine";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dev);
  fs::create_directories(dir);
  fs::create_symlink(d.path / "nothing", dangling);
  std::ofstream(big) << std::string(10 * 1024 * 1024, 'x');
  std::ofstream(fine) << "whole";
  const auto started = std::chrono::steady_clock::now();
  for (const fs::path& p : {fifo, dev, dir, big, dangling}) {
    SCOPED_TRACE(p.filename().string());
    const tc::DataFile f = tc::readDataFile(p);
    EXPECT_EQ(f.state, tc::DataFile::State::Unusable);
    EXPECT_FALSE(f.why.empty());
    EXPECT_TRUE(f.bytes.empty());
    // Kept aside under a new name, itself: a link stays a link, the FIFO is never opened.
    const auto aside = tc::keepAside(p);
    ASSERT_TRUE(aside);
    // Asks about the entry itself. A plain exists follows links and would call the dangling one
    // absent even before it was moved.
    EXPECT_FALSE(fs::exists(fs::symlink_status(p)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(*aside)));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "nothing blocked";
  // A name that isn't there at all is Missing, unlike the dangling link above, which is there and
  // counts as Unusable. Nothing needs setting aside in this case.
  EXPECT_EQ(tc::readDataFile(d.path / "missing").state, tc::DataFile::State::Missing);
  const tc::DataFile f = tc::readDataFile(fine);
  EXPECT_EQ(f.state, tc::DataFile::State::Read);
  EXPECT_EQ(f.bytes, "whole");
}

TEST(DataFiles, ASettingsFileOfWrongTypesKeepsWhatReadsWellAndGoesAside) {
  struct Case {
    std::string text;
    std::string key;  // read back as an int, with the default 7
    int expected;
  };
  // An expected 7 means the stored value was dropped and the default came back. 4294967296 is 2 to
  // the power 32 and -2147483649 is one below the smallest 32-bit int, so neither may be cut to
  // fit; 1e300 is beyond any float. Where k stands under two types, the int is kept.
  const Case cases[] = {
      {R"({"ints":{"dayLogin":"3","coins":5}})", "coins", 5},  // the good one stays
      {R"({"ints":{"dayLogin":"3"}})", "dayLogin", 7},         {R"({"ints":{"dayLogin":2.5}})", "dayLogin", 7},
      {R"({"ints":{"dayLogin":true}})", "dayLogin", 7},        {R"({"ints":{"dayLogin":null}})", "dayLogin", 7},
      {R"({"ints":{"dayLogin":[1]}})", "dayLogin", 7},         {R"({"ints":{"dayLogin":4294967296}})", "dayLogin", 7},
      {R"({"ints":{"dayLogin":-2147483649}})", "dayLogin", 7}, {R"({"ints":[1,2]})", "dayLogin", 7},
      {R"({"floats":{"t":1e300},"ints":{"k":1}})", "k", 1},    {R"({"strings":{"s":5},"ints":{"k":2}})", "k", 2},
      {R"({"ints":{"k":1},"strings":{"k":"twice"}})", "k", 1}, {R"("just a text")", "k", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Dir d;
    const fs::path file = d.path / "settings.json";
    std::ofstream(file) << c.text;
    tc::LogCapture log;
    {
      tc::Settings s(file);
      EXPECT_EQ(s.getInt(c.key, 7), c.expected);
    }
    EXPECT_TRUE(log.contains("damaged"));
    // The copy holds the original text byte for byte, so nothing the player had is lost with the
    // dropped values.
    EXPECT_EQ(read(d.path / "settings.json.broken-1"), c.text);
    // What is written back reads without a complaint.
    tc::LogCapture again;
    // Opened a second time on the same path: the good values must still be there, now without the
    // bad ones beside them.
    tc::Settings s(file);
    EXPECT_EQ(s.getInt(c.key, 7), c.expected);
    EXPECT_FALSE(again.contains("damaged"));
  }
}

TEST(DataFiles, AKeyReadAsAnotherTypeIsDroppedLoggedAndTheFileKeptAside) {
  Dir d;
  const fs::path file = d.path / "settings.json";
  {
    // Writes a well-formed file, so the trouble below comes only from asking for a key under
    // another type than it was stored with.
    tc::Settings s(file);
    s.setString("dayLogin", "3");  // as a tool might have written it
    s.setInt("string_timer", 90);
    s.setFloat("volume", 0.5f);
    s.save();
  }
  tc::LogCapture log;
  tc::Settings s(file);
  // The mismatch shows up at this read, not when the file is opened: the default 1 comes back, the
  // key is dropped and the file is copied aside.
  EXPECT_EQ(s.getInt("dayLogin", 1), 1);
  EXPECT_TRUE(log.contains("Settings key \"dayLogin\" holds a text where the game keeps a whole number"));
  EXPECT_FALSE(s.hasKey("dayLogin"));
  EXPECT_TRUE(fs::exists(d.path / "settings.json.broken-1"));
  EXPECT_FLOAT_EQ(s.getFloat("string_timer", 0), 90.f) << "a whole number is a good float";
  // A second mismatch, float against text, also falls back to the default but makes no further
  // copy.
  EXPECT_EQ(s.getString("volume", "none"), "none");
  EXPECT_FALSE(fs::exists(d.path / "settings.json.broken-2")) << "one copy a run";
}

TEST(FolderLock, TheSecondHolderOfAFolderIsRefusedAndTheLockGoesWithTheFirst) {
  Dir d;
  {
    tc::FolderLock first(d.path);
    ASSERT_TRUE(first.held());
    // Both holders are in one process, so the lock has to conflict there as well. Classic fcntl
    // record locks belong to the process and would let the second one in.
    tc::FolderLock second(d.path);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
    EXPECT_NE(second.why().find("another copy of the game"), std::string::npos);
  }
  tc::FolderLock again(d.path);
  EXPECT_TRUE(again.held());
}

TEST(FolderLock, RefusedWritesTouchNothing) {
  Dir d;
  std::ofstream(d.path / "settings.json") << "damaged";
  // Holds for the whole process and not for one folder or store, so settings, atomic writes and
  // setting aside are all refused until it is lifted.
  tc::refuseWrites("another copy of the game is using it");
  tc::LogCapture log;
  {
    tc::Settings s(d.path / "settings.json");  // damaged, but not moved aside
    s.setInt("k", 1);
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(tc::writeFileAtomic(d.path / "new.dat", "x"));
    EXPECT_FALSE(tc::keepAside(d.path / "settings.json"));
  }
  // Has to run before the test ends, or the writes of later tests would be refused too. The checks
  // above are EXPECTs, which don't return early, so it is reached after a failure as well.
  tc::refuseWrites("");
  EXPECT_EQ(read(d.path / "settings.json"), "damaged");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(d.path)) ++files;
  // Only the damaged settings file remains: no new.dat, no copy set aside and no temporary file.
  EXPECT_EQ(files, 1u);
}

TEST(Utf8, BrokenBytesBecomeTheReplacementCharacter) {
  // Each broken byte here gives one replacement character, EF BF BD, not one for the whole
  // sequence: two for the overlong form, three for the surrogate, four for the value past the end.
  // Good text passes unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"Zoë 山田 🎲", "Zoë 山田 🎲"},
      {"A\xff"
       "B",
       "A\xEF\xBF\xBD"
       "B"},
      {"\xc3", "\xEF\xBF\xBD"},                                                  // cut short
      {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(tc::validUtf8(in), out);
    EXPECT_TRUE(tc::isValidUtf8(tc::validUtf8(in)));
    // The JSON library throws when it dumps text that isn't valid UTF-8, which would otherwise
    // turn up only while saving.
    EXPECT_NO_THROW((void)nlohmann::json(tc::validUtf8(in)).dump());
  }
}

TEST(Clock, EveryReadingStaysInsideTheYearsTheSavesHold) {
  tc::WallClock c;
  c.pin(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(c.nowUnixMs(), tc::WallClock::kMaxUnixMs);
  // Advanced twice by the largest value, where a plain sum would overflow, which is undefined for
  // signed numbers in C++. The reading has to stay at the upper limit.
  c.advanceMs(std::numeric_limits<int64_t>::max());
  c.advanceMs(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(c.nowUnixMs(), tc::WallClock::kMaxUnixMs);
  EXPECT_EQ(c.nowTicks(), tc::WallClock::unixMsToTicks(tc::WallClock::kMaxUnixMs));
  c.pin(std::numeric_limits<int64_t>::min());
  // The lower limit is tick 0, so even the smallest time never gives a negative count.
  EXPECT_EQ(c.nowTicks(), 0);
  EXPECT_EQ(tc::saturatingAdd(std::numeric_limits<int64_t>::max(), 1), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(tc::saturatingAdd(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
}

namespace {
// A one-shot loopback HTTP server: answers each connection with `reply`, counts what came.
class TinyServer {
 public:
  // Binds to port 0, left so by the zeroed address, which lets the system choose a free one;
  // getsockname then tells which. The thread starts last, when the socket listens and every member
  // is built, so a client may connect as soon as the constructor returns.
  explicit TinyServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("no loopback port");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) break;
        // Checked again because the destructor may have set it while accept was waiting.
        if (stop_) {
          ::close(c);
          break;
        }
        char buf[4096];
        std::string got;
        // The headers, then as many body bytes as they announce.
        size_t want = std::string::npos;
        // The wanted size is unknown at first, so this reads until the blank line after the
        // headers and then sets it. With that line found at 96 and a Content-Length of 70, it is
        // 96 + 4 + 70 = 170. Without the header the body counts as empty, and a closed connection
        // ends the loop with what has come so far.
        while (got.size() < want) {
          ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) break;
          got.append(buf, static_cast<size_t>(n));
          const size_t end = got.find("\r\n\r\n");
          if (end == std::string::npos) continue;
          const size_t at = got.find("Content-Length: ");
          // "Content-Length: " is 16 characters long, so the number starts at + 16; stoul stops at
          // the line end. A match past the headers belongs to the body and is ignored.
          want = end + 4 + (at != std::string::npos && at < end ? std::stoul(got.substr(at + 16)) : 0);
        }
        {
          // Recorded before the reply is sent, so a client that has its answer can count on
          // finding its request in the list.
          std::lock_guard lock(mutex_);
          requests_.push_back(got);
        }
        ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~TinyServer() {
    // The order matters: the flag first, then the shutdown that wakes a waiting accept, and the
    // join last. A std::thread destroyed while still joinable ends the program.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  std::vector<std::string> requests() {
    // Returns a copy made under the lock, since the server thread may be adding to the list.
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};
}  // namespace

TEST(Http, AFormPostFollowsNoRedirectAndARedirectIsAFailedReply) {
  // Outlives all the rounds and would answer 200, so a followed redirect would show both as a
  // success and as a request recorded here.
  TinyServer elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nDone");
  // 307 and 308 ask the client to repeat the POST with its body, which would carry the token
  // along; after a 302 many clients switch to GET.
  for (const char* code : {"307 Temporary Redirect", "308 Permanent Redirect", "302 Found"}) {
    SCOPED_TRACE(code);
    TinyServer redirecting(std::string("HTTP/1.1 ") + code +
                           "\r\nLocation: http://127.0.0.1:" + std::to_string(elsewhere.port()) +
                           "/steal\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    tc::Http http(tc::makeCurlTransport());
    auto r = http.postForm("http://127.0.0.1:" + std::to_string(redirecting.port()) + "/PostData.php",
                           {{"token", std::string(64, 'a')}, {"score", "1"}}, 5000);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The request moves on only when polled. The deadline makes a stuck transfer fail the check
    // below and not hang the run.
    while (!r->isDone() && std::chrono::steady_clock::now() < until) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->succeeded());
    // stol reads the leading digits and stops at the space, so "307 Temporary Redirect" gives 307:
    // the redirect's own status is what the caller sees.
    EXPECT_EQ(r->status, std::stol(code));
    ASSERT_EQ(redirecting.requests().size(), 1u);
    // The token did reach the first server, so the empty list at the end shows a redirect not
    // followed and not a post that was never sent.
    EXPECT_NE(redirecting.requests()[0].find(std::string(64, 'a')), std::string::npos);
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "the token went nowhere else";
}
