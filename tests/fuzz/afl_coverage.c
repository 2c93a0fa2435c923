/* Edge coverage for the AFL++ fuzzer from GCC's basic-block hook.
 *
 * The instrumented build compiles everything with
 * -fsanitize-coverage=trace-pc,trace-cmp: GCC then calls
 * __sanitizer_cov_trace_pc at the start of every basic block. This hook
 * hashes the block's address and counts the edge from the previous block in
 * AFL++'s shared coverage map, the classic AFL edge scheme. (The GCC plugin
 * of the Debian package refuses to load into the packaged compiler, so the
 * compiler's own hook is used instead.) The comparison hooks come from
 * AFL++'s runtime in a fuzzer executable (they feed its input-to-state
 * stage, `afl-fuzz -c 0`) and from the sanitizer runtime elsewhere.
 *
 * Every executable of the instrumented build links this file; outside a
 * fuzzer executable AFL++'s runtime is absent and the counts go to a local
 * map nobody reads. */
#include <stdint.h>

extern uint8_t* __afl_area_ptr __attribute__((weak));

#define TW_COVERAGE_MAP_BITS 16
#define TW_COVERAGE_MAP_MASK ((1u << TW_COVERAGE_MAP_BITS) - 1)

static uint8_t tw_coverage_unused_map[1u << TW_COVERAGE_MAP_BITS];
static __thread uintptr_t tw_coverage_previous_block;

void __sanitizer_cov_trace_pc(void) {
  uint8_t* map = &__afl_area_ptr ? __afl_area_ptr : tw_coverage_unused_map;
  uintptr_t pc = (uintptr_t)__builtin_return_address(0);
  uintptr_t block = (((pc ^ (pc >> 16)) * 0x9E3779B1u) >> 8) & TW_COVERAGE_MAP_MASK;
  map[block ^ tw_coverage_previous_block]++;
  tw_coverage_previous_block = block >> 1;
}

/* GCC's -fsanitize-coverage=trace-cmp also calls these; the sanitizer
 * runtime leaves them out, AFL++'s runtime defines them strongly. */
__attribute__((weak)) void __sanitizer_cov_trace_cmpf(float a, float b) { (void)a; (void)b; }
__attribute__((weak)) void __sanitizer_cov_trace_cmpd(double a, double b) { (void)a; (void)b; }
__attribute__((weak)) void __sanitizer_cov_trace_switch(uint64_t value, uint64_t* cases) {
  (void)value;
  (void)cases;
}
