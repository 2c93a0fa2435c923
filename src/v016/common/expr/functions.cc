#include "v016/common/expr/functions.h"

namespace v016::common::expr {

namespace fa = functions::array;
namespace ft = functions::text;
namespace fe = functions::email;
namespace fm = functions::misc;

const std::array<FunctionEntry, 45> FUNCTIONS = {{
    {"count", fa::count, 1},
    {"sort", fa::sort, 2},
    {"dedup", fa::dedup, 1},
    {"winnow", fa::winnow, 1},
    {"is_intersect", fa::is_intersect, 2},
    {"is_email", fe::is_email, 1},
    {"email_part", fe::email_part, 2},
    {"is_empty", fm::is_empty, 1},
    {"is_number", fm::is_number, 1},
    {"bit_and", fm::bit_and, 2},
    {"is_ip_addr", fm::is_ip_addr, 1},
    {"is_ipv4_addr", fm::is_ipv4_addr, 1},
    {"is_ipv6_addr", fm::is_ipv6_addr, 1},
    {"is_ip_in_cidr", fm::is_ip_in_cidr, 2},
    {"ip_reverse_name", fm::ip_reverse_name, 1},
    {"trim", ft::trim, 1},
    {"trim_end", ft::trim_end, 1},
    {"trim_start", ft::trim_start, 1},
    {"len", ft::len, 1},
    {"to_lowercase", ft::to_lowercase, 1},
    {"to_uppercase", ft::to_uppercase, 1},
    {"is_uppercase", ft::is_uppercase, 1},
    {"is_lowercase", ft::is_lowercase, 1},
    {"has_digits", ft::has_digits, 1},
    {"count_spaces", ft::count_spaces, 1},
    {"count_uppercase", ft::count_uppercase, 1},
    {"count_lowercase", ft::count_lowercase, 1},
    {"count_chars", ft::count_chars, 1},
    {"contains", ft::contains, 2},
    {"contains_ignore_case", ft::contains_ignore_case, 2},
    {"eq_ignore_case", ft::eq_ignore_case, 2},
    {"starts_with", ft::starts_with, 2},
    {"ends_with", ft::ends_with, 2},
    {"lines", ft::lines, 1},
    {"substring", ft::substring, 3},
    {"strip_prefix", ft::strip_prefix, 2},
    {"strip_suffix", ft::strip_suffix, 2},
    {"split", ft::split, 2},
    {"rsplit", ft::rsplit, 2},
    {"split_once", ft::split_once, 2},
    {"rsplit_once", ft::rsplit_once, 2},
    {"split_n", ft::split_n, 3},
    {"split_words", ft::split_words, 1},
    {"hash", ft::hash, 2},
    {"if_then", fm::if_then, 3},
}};

}  // namespace v016::common::expr
