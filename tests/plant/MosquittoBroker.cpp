/*
 * Runs a mosquitto broker as a child process for tests, with its files in folder_. When asked, the
 * constructor writes a password file and a CA with a signed server certificate using the
 * command-line tools. It then picks free loopback ports, writes the configuration and launches the
 * broker, with new ports on each of up to five tries. Launch counts a start as done only once
 * every configured port accepts a TCP connection. Stop, Freeze, Kill and Start drive the process
 * with signals and relaunches; SetAcl rewrites the ACL file and sends SIGHUP; WaitForLog polls the
 * broker's log for a text.
 */
#include "MosquittoBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace windrel::plant::testing {

namespace {

using windrel::testing::RunResult;
using windrel::testing::RunToEnd;

constexpr const char* OPENSSL = "/usr/bin/openssl";
constexpr int LAUNCH_TRIES = 5;
constexpr std::chrono::seconds LISTEN_PATIENCE{15};

// On a nonzero exit, throws with the program, its first argument and what it wrote to stderr.
void Run(const std::vector<std::string>& argv) {
  const RunResult result = RunToEnd(argv);
  if (result.exitCode != 0) {
    throw std::runtime_error(argv[0] + " " + argv[1] + " failed: " + result.err);
  }
}

// An EC key and its certificate request; `subject` as openssl writes it.
void MakeKeyAndRequest(const std::string& key, const std::string& request,
                       const std::string& subject) {
  // An EC key on curve prime256v1, written without a passphrase (-nodes).
  Run({OPENSSL, "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", key, "-out", request, "-subj", subject});
}

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// True when a TCP connect to the port succeeds; the socket is closed at once.
bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = Loopback(port);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::string UserName() {
  const passwd* user = getpwuid(geteuid());
  // Falls back to "root" when the effective user has no password entry.
  return user != nullptr ? user->pw_name : "root";
}

}  // namespace

bool MosquittoInstalled() {
  return access(MOSQUITTO_PROGRAM, X_OK) == 0;
}

std::string MakeTestCa(const std::string& folder) {
  const std::string certificate = folder + "/ca.crt";
  // A self-signed CA valid for two days; its key stays in the folder to sign the server
  // certificate.
  Run({OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", folder + "/ca.key", "-out", certificate, "-days", "2", "-subj",
       "/CN=Windrel test CA"});
  return certificate;
}

// Binds port 0, reads the chosen port, then closes: the port is free only at that moment, which is
// why the constructor retries.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

MosquittoBroker::MosquittoBroker(BrokerSetup setup) : setup_(std::move(setup)) {
  const std::string dir = folder_.Path().string();
  if (!setup_.users.empty()) {
    const std::string passwords = dir + "/passwords";
    bool first = true;
    for (const auto& [user, password] : setup_.users) {
      std::vector<std::string> argv{"/usr/bin/mosquitto_passwd", "-b", passwords, user, password};
      // Only the first call gets -c, which creates the file; later calls add users to it.
      if (first) argv.insert(argv.begin() + 1, "-c");
      Run(argv);
      first = false;
    }
  }
  if (setup_.tls) {
    caFile_ = MakeTestCa(dir);
    MakeKeyAndRequest(dir + "/server.key", dir + "/server.csr", "/CN=localhost");
    // The subject alternative names let a client check the certificate against both localhost and
    // 127.0.0.1.
    std::ofstream(dir + "/server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    // Signs the server request with the test CA; -CAcreateserial creates the serial file it needs.
    Run({OPENSSL, "x509", "-req", "-in", dir + "/server.csr", "-CA", caFile_, "-CAkey",
         dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.crt", "-days", "2", "-extfile",
         dir + "/server.ext"});
  }
  // Another process may take a port between its choice and the broker's bind: then new ports.
  std::string why;
  for (int attempt = 0; attempt < LAUNCH_TRIES; ++attempt) {
    port_ = FreeLoopbackPort();
    // A second port only when TLS is on; 0 tells Launch not to wait for it.
    tlsPort_ = setup_.tls ? FreeLoopbackPort() : 0;
    WriteConfig();
    if (Launch(why)) return;
  }
  // The broker's log is added so the test output shows why it failed.
  throw std::runtime_error("mosquitto did not start: " + why + "\n" + Log());
}

MosquittoBroker::~MosquittoBroker() {
  Stop();
}

void MosquittoBroker::WriteConfig() {
  const std::string dir = folder_.Path().string();
  std::ofstream config(dir + "/mosquitto.conf");
  if (setup_.persistent) {
    config << "persistence true\n"
           << "persistence_location " << dir << "/\n"
           << "autosave_interval 0\n"
           << "max_queued_messages 0\n";
  } else {
    // Without persistence, the queue limit comes from the setup.
    config << "persistence false\n"
           << "max_queued_messages " << setup_.maxQueuedMessages << "\n";
  }
  if (!setup_.acl.empty()) {
    std::ofstream(dir + "/acl") << setup_.acl;
    config << "acl_file " << dir << "/acl\n";
  }
  config << "user " << UserName() << "\n"
         << "log_dest file " << dir << "/broker.log\n"
         << "log_type all\n"
         << "listener " << port_ << " 127.0.0.1\n";
  if (setup_.tls) {
    config << "listener " << tlsPort_ << " 127.0.0.1\n"
           << "cafile " << caFile_ << "\n"
           << "certfile " << dir << "/server.crt\n"
           << "keyfile " << dir << "/server.key\n";
  }
  // Anonymous logins are allowed only when no users were given.
  if (setup_.users.empty()) {
    config << "allow_anonymous true\n";
  } else {
    config << "allow_anonymous false\n"
           << "password_file " << dir << "/passwords\n";
  }
}

bool MosquittoBroker::Launch(std::string& why) {
  // Start fills `why` when the process cannot be started.
  if (!process_.Start({MOSQUITTO_PROGRAM, "-c", folder_.File("mosquitto.conf")}, &why)) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + LISTEN_PATIENCE;
  while (std::chrono::steady_clock::now() < deadline) {
    // Checks every 10 ms, for up to 15 seconds, that the plain port and any TLS port accept
    // connections.
    if (Accepts(port_) && (tlsPort_ == 0 || Accepts(tlsPort_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A broker that never listened is killed before the next try with new ports.
  process_.Stop(SIGKILL);
  why = "its ports did not accept connections";
  return false;
}

void MosquittoBroker::Stop() {
  // A frozen broker takes SIGTERM only once it runs again.
  process_.Signal(SIGCONT);
  if (process_.Running()) process_.Stop(SIGTERM);
}

void MosquittoBroker::Freeze() {
  process_.Signal(SIGSTOP);
}

void MosquittoBroker::Kill() {
  if (process_.Running()) process_.Stop(SIGKILL);
}

void MosquittoBroker::SetAcl(const std::string& acl) {
  setup_.acl = acl;
  std::ofstream(folder_.File("acl")) << acl;
  // SIGHUP has the running broker reload its configuration, and with it the rewritten ACL file.
  process_.Signal(SIGHUP);
}

// Relaunches on the ports and configuration already written, with no retry on new ports.
void MosquittoBroker::Start() {
  std::string why;
  if (!Launch(why)) throw std::runtime_error("mosquitto did not start again: " + why);
}

std::string MosquittoBroker::Log() const {
  return windrel::testing::ReadText(folder_.File("broker.log"));
}

bool MosquittoBroker::WaitForLog(const std::string& text, int times) const {
  const auto deadline = std::chrono::steady_clock::now() + LISTEN_PATIENCE;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string log = Log();
    int found = 0;
    // Searching again from at + 1 also counts overlapping matches: "aa" is found twice in "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
      ++found;
    }
    if (found >= times) return true;
    // The whole log is read again every 20 ms until the count is reached or 15 seconds pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace windrel::plant::testing
