// The Lua scripts the Redis in-memory store prepares once when it is built.
// The texts are sent exactly as written here: lines joined by a line feed,
// continuation lines indented by 17 spaces and the line inside `if` by 20.
#pragma once

#include <string_view>

namespace v1::store::redis {

// KEYS[1] += ARGV[1], time to live ARGV[2] seconds; answers the new value.
inline constexpr std::string_view kIncrementWithExpiry =
    "redis.call('INCRBY', KEYS[1], ARGV[1])\n"
    "                 redis.call('EXPIRE', KEYS[1], ARGV[2])\n"
    "                 return redis.call('GET', KEYS[1])";

// Renews the time to live only while KEYS[1] holds the caller's ARGV[1];
// answers 0 otherwise.
inline constexpr std::string_view kExtendIfOwner =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then\n"
    "                    return redis.call('EXPIRE', KEYS[1], ARGV[2])\n"
    "                 end\n"
    "                 return 0";

// Deletes KEYS[1] only while it holds the caller's ARGV[1]; answers 0
// otherwise.
inline constexpr std::string_view kReleaseIfOwner =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then\n"
    "                    return redis.call('DEL', KEYS[1])\n"
    "                 end\n"
    "                 return 0";

}  // namespace v1::store::redis
