// Script functions over Unicode text: domain names, scripts, look-alike
// characters, languages, HTML and subjects.
#include "generic/email/mime/preview.h"
#include "generic/nlp/detect.h"
#include "generic/unicode/punycode.h"
#include "generic/unicode/scripts.h"
#include "v016/common/scripts/functions/functions.h"
#include "v016/common/scripts/functions/shapes.h"

namespace v016::common::scripts::functions {

Variable fn_puny_decode(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) {
    return Variable::from_string(generic::unicode::decode_punycode_labels(s));
  });
}

Variable fn_is_mixed_charset(const Context&, std::vector<Variable> args) {
  return Variable::boolean(generic::unicode::is_mixed_script(args[0].to_string().view()));
}

Variable fn_unicode_skeleton(const Context&, std::vector<Variable> args) {
  return Variable::from_string(generic::unicode::skeleton(args[0].to_string().view()));
}

Variable fn_cure_text(const Context&, std::vector<Variable> args) {
  return Variable::from_string(generic::unicode::cure(args[0].to_string().view()));
}

Variable fn_html_to_text(const Context&, std::vector<Variable> args) {
  return Variable::from_string(generic::email::mime::html_to_text(args[0].to_string().view()));
}

Variable fn_detect_language(const Context&, std::vector<Variable> args) {
  const auto language = generic::nlp::detect_language(args[0].to_string().view());
  return Variable::from_str(language ? language->iso639_3() : std::string_view("unknown"));
}

Variable fn_thread_name(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_str(generic::email::mime::thread_name(s)); });
}

}  // namespace v016::common::scripts::functions
