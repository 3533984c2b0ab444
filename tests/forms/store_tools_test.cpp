// The store tools as a user runs them: vornik-store serving a folder on loopback and refusing
// every way out of it, vornik-wrap making files the program unwraps, and vornik-demo making a
// store folder.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/payload.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& data) {
  // Parent directories are created first. The file is truncated and its bytes are written
  // unchanged.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) data.append(chunk, in.gcount());
  return data;
}

// A child process with its standard error on a pipe.
class Child {
 public:
  // The arguments are taken by value so that execv can receive non-const data() pointers. execv
  // does not search PATH, so the first argument must be a path. If exec fails, the child exits
  // with 127.
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // The child's standard error now writes to the pipe, and both original descriptors are
      // closed.
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The parent closes its write end so that reads see end-of-file once the child's copy closes.
    close(fds[1]);
    err_ = fds[0];
    // The read end is non-blocking, so a read after poll cannot stall.
    fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    // A failed fork leaves pid_ at -1, which skips the kill. A child that wait_exit has not reaped
    // is killed and reaped, so a failing test does not leave a server running.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(err_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads what the child wrote to standard error until `until` matches or the time is up.
  bool read_err_until(const std::regex& until, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The regex is checked against everything gathered so far, so text read by an earlier call
    // also counts.
    while (!std::regex_search(err_text_, until)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{err_, POLLIN, 0};
      // A timeout or an error from poll ends the wait with false.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t got = read(err_, chunk, sizeof chunk);
      // At end-of-file or on a read error, the result rests on the text already collected.
      if (got <= 0) return std::regex_search(err_text_, until);
      err_text_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }
  // The exit status once the child has ended, or -1 when it is still running after the wait.
  int wait_exit(int timeout_ms = 10000) {
    // Checks every 10 ms. With the default of 10000 ms, that is up to 1001 checks. A death by
    // signal maps to 128 plus the signal number, so SIGKILL gives 137.
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Marks the child as reaped so the destructor does not kill it.
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void signal(int number) { kill(pid_, number); }
  const std::string& err_text() const { return err_text_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  bool exited_ = false;
  std::string err_text_;
};

struct Reply {
  int status = 0;
  std::string body;
};

// One request sent exactly as written, so that no client tidies the path first.
Reply get(int port, const std::string& target) {
  Reply reply;
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  // A 5-second receive timeout keeps a server that never closes from hanging the read loop.
  timeval timeout{5, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect returns status 0 and an empty body, so the caller's status checks fail.
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return reply;
  }
  // Connection: close makes the server end the stream, which ends the recv loop.
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(sock, request.data(), request.size(), MSG_NOSIGNAL);
  std::string response;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = recv(sock, chunk, sizeof chunk, 0)) > 0) response.append(chunk, got);
  close(sock);
  // For example, "HTTP/1.1 404 Not Found" gives 404. Any other status line leaves the status at 0.
  if (response.compare(0, 9, "HTTP/1.1 ") == 0) reply.status = std::atoi(response.c_str() + 9);
  const std::size_t head_end = response.find("\r\n\r\n");
  // The body is everything after the first blank line, with no chunked or length handling.
  if (head_end != std::string::npos) reply.body = response.substr(head_end + 4);
  return reply;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make each test's folder distinct, and the folder is removed
    // first to clear leftovers. One symlink points to a file outside the root. Another points to
    // base_, which holds the root itself.
    base_ = fs::temp_directory_path() /
            ("vornik-store-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    root_ = base_ / "store";
    write_file(root_ / "shuju.ini", "0A1B");
    write_file(root_ / "pictures" / "a.png", std::string("\x89PNG\r\n\x1a\n", 8));
    write_file(base_ / "secret.txt", "secret");
    fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
    fs::create_directory_symlink(base_, root_ / "up");
  }
  void TearDown() override { fs::remove_all(base_); }

  // Starts a store on a free port of 127.0.0.1 and returns it.
  std::unique_ptr<Child> start_store(int port = 0) {
    auto store = std::make_unique<Child>(std::vector<std::string>{
        VORNIK_STORE_BIN, "--root", root_.string(), "--port", std::to_string(port)});
    std::smatch match;
    if (store->read_err_until(std::regex("127\\.0\\.0\\.1:([0-9]+)"))) {
      const std::string& text = store->err_text();
      std::regex_search(text, match, std::regex("127\\.0\\.0\\.1:([0-9]+)"));
      port_ = std::stoi(match[1]);
    }
    return store;
  }

  fs::path base_, root_;
  int port_ = 0;
};

TEST_F(StoreTest, ServesFilesAndTheCounterAndLogsEachRequest) {
  auto store = start_store();
  ASSERT_GT(port_, 0) << store->err_text();

  const Reply file = get(port_, "/shuju.ini");
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "0A1B");
  const Reply picture = get(port_, "/pictures/a.png");
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.body.size(), 8u);
  const Reply counter = get(port_, "/count/count.asp?id=1&sx=1&ys=43");
  EXPECT_EQ(counter.status, 200);
  EXPECT_FALSE(counter.body.empty());
  EXPECT_EQ(get(port_, "/nvzhuan.dat").status, 404);

  // The finds below search only text already read. Waiting for the last request's log line pulls
  // in the earlier lines first. The trailing 4 in the next check matches the four-byte body.
  EXPECT_TRUE(store->read_err_until(std::regex("GET /count/count\\.asp\\?id=1&sx=1&ys=43 200")))
      << store->err_text();
  EXPECT_NE(store->err_text().find("GET /shuju.ini 200 4\n"), std::string::npos);
  EXPECT_NE(store->err_text().find("GET /nvzhuan.dat 404"), std::string::npos);

  store->signal(SIGTERM);
  // A store stopped by SIGTERM must exit with 0.
  EXPECT_EQ(store->wait_exit(), 0);
}

TEST_F(StoreTest, RefusesEveryPathThatLeavesTheRoot) {
  auto store = start_store();
  ASSERT_GT(port_, 0) << store->err_text();
  // The targets cover plain and percent-encoded dot segments in both letter cases, an encoded
  // slash and backslash, and symlinks to a file and a folder outside the root. One of them leads
  // back inside through up/store. The last is a single encoded dot. Any status of 400 or above
  // passes if the body holds no "secret".
  const char* targets[] = {
      "/../secret.txt",
      "/pictures/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E/secret.txt",
      "/pictures/%2e%2e/%2e%2e/secret.txt",
      "/..%2fsecret.txt",
      "/..%5csecret.txt",
      "/link.txt",
      "/up/secret.txt",
      "/up/store/shuju.ini",
      "/pictures/%2e/a.png",
  };
  for (const char* target : targets) {
    const Reply reply = get(port_, target);
    EXPECT_GE(reply.status, 400) << target;
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << target;
  }
  // Control bytes of a request line are escaped in its one log line.
  get(port_, "/a\x1b[31m.png");
  store->signal(SIGINT);
  EXPECT_EQ(store->wait_exit(), 0);
  // Reads through the stop message so that the whole log is collected before the search.
  store->read_err_until(std::regex("stopped"));
  EXPECT_NE(store->err_text().find("GET /a\\x1B[31m.png 404"), std::string::npos)
      << store->err_text();
}

TEST_F(StoreTest, FailsClearlyWhenThePortIsTaken) {
  auto first = start_store();
  ASSERT_GT(port_, 0) << first->err_text();
  // The second store is asked for the port the first one holds. It must exit with 1 and name that
  // address.
  auto second = start_store(port_);
  EXPECT_EQ(second->wait_exit(), 1);
  second->read_err_until(std::regex("in use"));
  EXPECT_NE(second->err_text().find("cannot listen on 127.0.0.1:" + std::to_string(port_)),
            std::string::npos)
      << second->err_text();
  EXPECT_EQ(get(port_, "/shuju.ini").body, "0A1B");  // the first one still serves
}

TEST(WrapTool, WrapsWhatTheProgramUnwrapsAndRefusesAZeroByte) {
  const fs::path dir = fs::temp_directory_path() / ("vornik-wrap-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string plain = "\xC9\xCC\xC6\xB7[x]|\xBD\xE1\xCA\xF8\n";  // GBK text with a record
  write_file(dir / "plain.ini", plain);
  Child wrap({VORNIK_WRAP_BIN, (dir / "plain.ini").string(), (dir / "wrapped.ini").string()});
  EXPECT_EQ(wrap.wait_exit(), 0);
  // Unwrapping the output with the program's own key must give back the input unchanged.
  EXPECT_EQ(unwrap_payload(read_file(dir / "wrapped.ini"), unwrap_key()), plain);

  // The input holds a zero byte. The tool must exit with 1 and write no output file.
  write_file(dir / "zero.ini", std::string("a\0b", 3));
  Child refuse({VORNIK_WRAP_BIN, (dir / "zero.ini").string(), (dir / "out.ini").string()});
  EXPECT_EQ(refuse.wait_exit(), 1);
  EXPECT_FALSE(fs::exists(dir / "out.ini"));
  fs::remove_all(dir);
}

#ifdef VORNIK_DEMO_BIN
// Reads a 32-bit big-endian value. In a PNG, offset 16 is the IHDR width and 20 its height, after
// the 8-byte signature, 4-byte length and 4-byte chunk type.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(DemoTool, MakesWrappedFilesPicturesAndPagesInsideItsFolder) {
  const fs::path dir = fs::temp_directory_path() / ("vornik-demo-test-" + std::to_string(getpid()));
  fs::remove_all(dir);
  // The second record has an empty coupon link, which the coupon-page check below relies on.
  const std::string record_a =
      "商品图片[http://127.0.0.1:8642/pictures/chihuo-01.png]商品名字[芒果干]商品价格[￥9.90]"
      "商品链接[http://127.0.0.1:8642/shop/chihuo-01.html~]"
      "优惠券链接[http://127.0.0.1:8642/coupon/chihuo-01.html~]|";
  const std::string record_b =
      "商品图片[http://127.0.0.1:8642/pictures/chihuo-02.png]商品名字[海苔]商品价格[￥5.00]"
      "商品链接[http://127.0.0.1:8642/shop/chihuo-02.html~]优惠券链接[]|";
  write_file(dir / "src" / "chihuo.dat", record_a + record_b + "结束");
  write_file(dir / "src" / "vornik.dat", "最新版本[20161113]");
  Child demo(
      {VORNIK_DEMO_BIN, "--source", (dir / "src").string(), "--out", (dir / "out").string()});
  ASSERT_EQ(demo.wait_exit(60000), 0);

  const fs::path out = dir / "out";
  const std::string plain = unwrap_payload(read_file(out / "chihuo.dat"), unwrap_key());
  // The source is written in UTF-8, but the unwrapped output must equal its GBK form.
  EXPECT_EQ(plain, gbk(record_a + record_b + "结束"));
  EXPECT_EQ(unwrap_payload(read_file(out / "vornik.dat"), unwrap_key()), gbk("最新版本[20161113]"));
  for (const char* picture : {"pictures/chihuo-01.png", "pictures/chihuo-02.png"}) {
    const std::string png = read_file(out / picture);
    ASSERT_GT(png.size(), 24u) << picture;
    // The first signature byte, 0x89, is skipped, so bytes 1 to 3 must read "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG") << picture;
    EXPECT_EQ(big_endian(png, 16), 400u) << picture;
    EXPECT_EQ(big_endian(png, 20), 400u) << picture;
  }
  EXPECT_NE(read_file(out / "shop" / "chihuo-01.html").find("芒果干"), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "shop" / "chihuo-02.html"));
  EXPECT_TRUE(fs::exists(out / "coupon" / "chihuo-01.html"));
  EXPECT_FALSE(fs::exists(out / "coupon" / "chihuo-02.html"));  // no coupon, no page
  EXPECT_TRUE(fs::exists(out / "update.html"));

  // Addresses that would write outside the store folder are refused, and nothing is written.
  write_file(dir / "bad" / "peishi.dat",
             "商品图片[http://127.0.0.1:8642/pictures/../../escaped.png]商品名字[x]"
             "商品链接[http://127.0.0.1:8642/" +
                 (dir / "escaped.html").string() + "~]|结束");
  Child bad(
      {VORNIK_DEMO_BIN, "--source", (dir / "bad").string(), "--out", (dir / "out2").string()});
  // The run must fail with 1, and neither escaped file may exist.
  EXPECT_EQ(bad.wait_exit(60000), 1);
  EXPECT_FALSE(fs::exists(dir / "escaped.png"));
  EXPECT_FALSE(fs::exists(dir / "escaped.html"));
  fs::remove_all(dir);
}
#endif

}  // namespace
