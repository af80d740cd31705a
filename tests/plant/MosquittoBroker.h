// Debian's mosquitto broker for a test: started on free loopback ports with a configuration of
// its own in a temporary folder (a plain listener, optionally a TLS listener with a CA and a
// server certificate made at test time with openssl, optionally a password file), stopped in
// the destructor, and stopped and started again mid-test for an outage.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace windrel::plant::testing {

inline constexpr const char* MOSQUITTO_PROGRAM = "/usr/sbin/mosquitto";

// Whether the broker is installed; tests skip with this reason when not.
bool MosquittoInstalled();
inline constexpr const char* MOSQUITTO_MISSING =
    "/usr/sbin/mosquitto is not installed (scripts/setup.sh installs it)";

struct BrokerSetup {
  // Users the broker knows (a password file made with mosquitto_passwd); none: anonymous.
  std::vector<std::pair<std::string, std::string>> users{};
  bool tls = false;
  // Keeps its clients' sessions and queued messages across Stop and Start (saved on Stop), so
  // that a reader with a session that is not clean misses nothing of an outage.
  bool persistent = false;
  // The lines of an acl_file (mosquitto's access list); empty: none, everything allowed. Lines
  // before any `user` line are those of anonymous clients.
  std::string acl = "";
  // What the broker queues for a client beyond the messages in flight (its max_queued_messages;
  // 0: no limit). Mosquitto's own default is 1000.
  int maxQueuedMessages = 1000;
};

// A CA (ca.crt, ca.key) made in `folder` with openssl; its certificate's path. Throws when
// openssl fails.
std::string MakeTestCa(const std::string& folder);

// A loopback port nothing listens on just now.
int FreeLoopbackPort();

class MosquittoBroker {
 public:
  // Throws when the broker cannot be started.
  explicit MosquittoBroker(BrokerSetup setup = {});
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  // SIGTERM and wait; then Start again on the same ports.
  void Stop();
  void Start();
  // Freezes the broker (SIGSTOP): its connections stay open and nothing is answered, so that
  // what a client sends meanwhile stays unacknowledged. Kill then ends it without a word to its
  // clients, as a machine losing power would, and keeps nothing of a broker without persistence.
  void Freeze();
  void Kill();
  // Writes `acl` as the access list and has the broker read it again (SIGHUP).
  void SetAcl(const std::string& acl);

  int Port() const { return port_; }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  std::string TlsUrl() const { return "mqtts://127.0.0.1:" + std::to_string(tlsPort_); }
  // The CA that signed the TLS listener's certificate.
  std::string CaFile() const { return caFile_; }
  // The broker's log so far, for a failing test's message.
  std::string Log() const;
  // Waits until `text` is in the log `times` times; false when patience ran out first.
  bool WaitForLog(const std::string& text, int times) const;

 private:
  void WriteConfig();
  bool Launch(std::string& why);

  windrel::testing::TempDir folder_;
  BrokerSetup setup_;
  int port_ = 0;
  int tlsPort_ = 0;
  std::string caFile_;
  windrel::testing::ChildProcess process_;
};

}  // namespace windrel::plant::testing
