// Whether this build runs under a sanitizer: heavy table tests then check a
// sample only, or skip.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool TB_SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool TB_SANITIZED = true;
#else
constexpr bool TB_SANITIZED = false;
#endif
#else
constexpr bool TB_SANITIZED = false;
#endif

