// The call-chain block written after every diagnostic: a header line, then one row per
// active call, innermost first.
#ifndef RERO_DIAGNOSTICS_CALL_CHAIN_H_
#define RERO_DIAGNOSTICS_CALL_CHAIN_H_

#include <cstdint>
#include <string_view>

#include "diagnostics/text_buffer.h"

namespace rerorev {

// "Image", "PC", "Routine", "Line", "Source" in columns of 19, 10, 19, 12 and 19.
void append_call_chain_header(TextBuffer& out) noexcept;

// One row. Empty texts and a line of 0 stand for what is unknown and print as "Unknown".
void append_call_chain_row(TextBuffer& out, std::string_view image, std::uint32_t pc,
                           std::string_view routine, int line, std::string_view source) noexcept;

// The whole block for the calls active at this point, leaving out the diagnostic
// machinery itself. Provided by the platform layer.
void append_call_chain(TextBuffer& out) noexcept;

// The part of a path after its last directory separator.
std::string_view base_name(std::string_view path) noexcept;

// A demangled routine name reduced to what identifies it in a row: no parameter list,
// no return type, no leading program namespace.
std::string_view short_routine_name(std::string_view demangled) noexcept;

}  // namespace rerorev

#endif  // RERO_DIAGNOSTICS_CALL_CHAIN_H_
