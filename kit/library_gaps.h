#pragma once
// Two facilities of the C++ standard library that an older library may still lack, each
// chosen by the standard's own feature-test macro: where the library has the facility it
// is used as it is, and where it has not, the replacement gives the same result by another
// exact route. Nothing here depends on which compiler or library is in use.

#include <version>

#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace gaps {

// The bits of a value read as another type of the same size.
template <class To, class From>
[[gnu::always_inline]] inline To bit_cast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

// The fixed-point text of a finite double with `precision` decimals, exactly as "%.*f"
// spells it, written from `first` on; the end of the text, or nullptr when the library has
// no exact conversion of its own or the text does not fit, so that the caller takes
// std::snprintf's path instead.
inline char* fixed_text(char* first, char* last, double value, int precision)
{
#if defined(__cpp_lib_to_chars)
    std::to_chars_result written = std::to_chars(first, last, value, std::chars_format::fixed, precision);
    return written.ec == std::errc() ? written.ptr : nullptr;
#else
    (void)first, (void)last, (void)value, (void)precision;
    return nullptr;
#endif
}

} // namespace gaps
