// The status-ailment resistance calculator at a terminal, a console, a pipe or
// a file: the dialogue over standard input and output.
#include "console/byte_order_mark.hpp"
#include "console/console.hpp"
#include "dialogue/dialogue.hpp"

int main() {
  constexpr text_encoding own = text_encoding::RESIST_OWN_ENCODING;
  const text_encoding written = open_console(own);
  writer out(write_output);
  reader in(own == text_encoding::utf8 ? skipping_byte_order_mark(read_input) : read_input, input_prompt());
  run_dialogue(in, out, texts_in(written));
  // Leave the shell's prompt a line of its own; a pipe gets nothing more.
  if (output_is_terminal()) out.put('\n');
  out.flush();
  return 0;
}
