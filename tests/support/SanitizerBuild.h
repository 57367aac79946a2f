#pragma once

// Whether a sanitizer runtime is linked in: it intercepts the allocator and the
// locks itself, so the tests' own interposers must stay out of its way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QEL_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QEL_SANITIZER_BUILD 1
#endif
#endif
