// https against a loopback server whose certificate nobody vouches for.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "net/http_request.h"

namespace {

// One self-signed certificate for 127.0.0.1, made afresh; serves "secret" to every request
// whose handshake succeeds, one connection at a time, until destroyed.
class SelfSignedServer {
 public:
  // Makes a fresh P-256 key and a certificate signed with that same key, so nothing vouches for
  // it. It then listens on a loopback port that the kernel picks. The server thread starts only
  // after the context, the listener and the port are set, because run() reads all three.
  SelfSignedServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The validity window runs from one hour before now to one hour after, so small clock
    // differences between the ends do not reject it as not yet valid or expired.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Giving the certificate its own subject as issuer is what makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert);
    SSL_CTX_use_PrivateKey(ctx_, key);
    // The context keeps its own references to the certificate and key, so the local ones are
    // released here.
    X509_free(cert);
    EVP_PKEY_free(key);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zero-initialised sin_port asks the kernel for any free port, which getsockname reads
    // back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  // stopping_ is seen by run() within one 20 ms poll. The thread is joined before the listener and
  // context it uses are closed and freed.
  ~SelfSignedServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  SelfSignedServer(const SelfSignedServer&) = delete;
  SelfSignedServer& operator=(const SelfSignedServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void run() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      // The short poll timeout lets the loop re-check stopping_ even when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // A five-second receive limit keeps a silent client from holding the single server thread
      // forever.
      timeval limit{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      // A client that rejects the certificate fails here, so it gets no reply and nothing is read
      // from it.
      if (SSL_accept(ssl) == 1) {
        char buffer[4096];
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
          const int got = SSL_read(ssl, buffer, sizeof buffer);
          if (got <= 0) break;
          request.append(buffer, static_cast<std::size_t>(got));
        }
        // Content-Length 6 is the length of "secret". The reply is sent even if reading ended on
        // an error before the blank line.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }

  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on one thread while run() reads it on another.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A libcurl write callback that appends each chunk to the std::string given as user data.
// Returning the full byte count tells curl that every chunk was taken.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

TEST(HttpRequestTls, AServerWithAnUntrustedCertificateGetsNoRequest) {
  SelfSignedServer server;

  // The server works when its certificate is not checked...
  CURL* easy = curl_easy_init();
  std::string unchecked;
  curl_easy_setopt(easy, CURLOPT_URL, server.url().c_str());
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  // An empty proxy string makes curl connect straight to the loopback server, ignoring any proxy
  // set in the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &unchecked);
  curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  // ASSERT stops the test here if the server itself does not answer, so the empty result below
  // cannot come from a broken server.
  ASSERT_EQ(unchecked, "secret");

  // ...and http_request checks it.
  HttpRequestOptions options;
  // With default options and the same server, http_request yields no body.
  EXPECT_TRUE(http_request(server.url(), &options).empty());
  EXPECT_EQ(options.returned_headers, std::string(5000, ' '));
}

}  // namespace
