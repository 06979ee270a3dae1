// Picks the standard coroutine header, or the experimental one of older clang (Emscripten 3.1.6).
#pragma once

#if __has_include(<coroutine>) && (!defined(__clang__) || __clang_major__ >= 14)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
