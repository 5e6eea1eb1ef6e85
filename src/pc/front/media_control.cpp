// Media changes: the floppy drives are not part of this machine yet, so every change says so.
#include "pc/front/media_control.h"

namespace pc::front {
namespace {
std::string unavailable(char drive) {
  return std::string("drive ") + drive + ": cannot change media: this machine has no floppy drives";
}
}  // namespace

std::string eject_medium(char drive) {
  return unavailable(drive);
}
std::string insert_medium(char drive, int) {
  return unavailable(drive);
}
std::string next_medium(char drive) {
  return unavailable(drive);
}
std::string floppy_summary() {
  return {};
}

}  // namespace pc::front
