#pragma once
// Makes the file permissions bind the calling thread even when the tests run as root: while an
// object lives, the thread lacks the capabilities that override them (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), so a directory of mode 0555 refuses new files as it would for a seller.
// Capabilities belong to a thread; the code under test runs on this one. For any other user
// nothing needs to change.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rovanta::test {

class PermissionsBind {
 public:
  PermissionsBind() {
    if (::geteuid() != 0) return;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsBind() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

}  // namespace rovanta::test
