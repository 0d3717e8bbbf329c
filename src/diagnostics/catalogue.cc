/*
 * Maps a message number to its severity and text template through one constant table. The fields
 * in a template are filled from the list given where the failure is raised, so changing their
 * number or order means changing those calls too.
 */
#include "diagnostics/catalogue.h"

namespace rerorev {

namespace {

// The index entry is a bare %s because checks.cc composes that whole sentence itself. The file
// messages share one field order, unit and then file name.
constexpr CatalogueEntry kCatalogue[] = {
    {msg::kIndex, Severity::kSevere, "%s"},
    {msg::kUndefined, Severity::kSevere,
     "Run-Time Check Failure. The variable '%s' is being used in '%s' without being defined"},
    {msg::kEndOfFile, Severity::kSevere, "end-of-file during read, unit %d, file %s"},
    {msg::kSyntax, Severity::kSevere, "list-directed I/O syntax error, unit %d, file %s"},
    {msg::kConversion, Severity::kSevere, "input conversion error, unit %d, file %s"},
    {msg::kReadError, Severity::kSevere, "error during read, unit %d, file %s"},
    {msg::kWriteError, Severity::kSevere, "error during write, unit %d, file %s"},
    {msg::kNotFound, Severity::kSevere, "file not found, unit %d, file %s"},
    {msg::kPermission, Severity::kSevere, "permission to access file denied, unit %d, file %s"},
    {msg::kBadFileName, Severity::kSevere, "file name specification error, unit %d, file %s"},
    {msg::kNoDevice, Severity::kSevere, "no such device, unit %d, file %s"},
    {msg::kOpenFailure, Severity::kSevere, "open failure, unit %d, file %s"},
    {msg::kNoMemory, Severity::kSevere, "insufficient virtual memory"},
    {msg::kBufferMemory, Severity::kSevere,
     "cannot allocate memory for the file buffer - out of memory, unit %d, file %s"},
    {msg::kInterrupt, Severity::kError, "program aborting due to %s event"},
};

}  // namespace

const CatalogueEntry* find_message(int number) noexcept {
  // The first match wins, so the order of the entries is free but a repeated number would hide the
  // later entry.
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

}  // namespace rerorev
