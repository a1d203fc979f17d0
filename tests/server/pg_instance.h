#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tc::server::test {

// A throw-away PostgreSQL server on loopback, started once per test program
// and stopped when it exits. Runs as the "postgres" user when we are root,
// because initdb and postgres refuse to run as root.
class PgInstance {
 public:
  // The directory of initdb and postgres, or "" when none is installed.
  static std::string binDir();
  // Starts the shared instance on first use; throws when it cannot start.
  static PgInstance& shared();
  // A separate instance; durable syncs every commit to disk as a real server
  // does (the shared one does not, for speed).
  static std::unique_ptr<PgInstance> start(bool durable);
  // One set up as Debian's postgresql package sets up its cluster: the superuser "postgres",
  // "peer" on the Unix socket (in socketDir()), "scram-sha-256" over TCP on 127.0.0.1. Needs root.
  static std::unique_ptr<PgInstance> startDebianLike();

  ~PgInstance();
  const std::string& url() const { return url_; }
  // Empties the database between tests.
  void dropTables();
  const std::string& socketDir() const { return dir_; }
  uint16_t port() const { return port_; }

 private:
  PgInstance(bool durable, bool debianLike);

  std::string dir_;
  uint16_t port_ = 0;
  std::string url_;
  pid_t pid_ = -1;
};

}  // namespace tc::server::test
