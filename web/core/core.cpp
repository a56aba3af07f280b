// The page's side of the core: the dialogue runs over the page's console view.
// A browser cannot block on a read, so the read awaits the next typed line and
// Asyncify suspends the dialogue where it stands until then; the page only moves
// bytes and shows what the core tells it.
#include <emscripten.h>

#include "dialogue/dialogue.hpp"
#include "model/resistance.hpp"

// Awaits the page's next bytes of typed input (at most `capacity`) and copies
// them to `data`; returns how many.
EM_ASYNC_JS(int, page_read, (char* data, int capacity), {
  const bytes = await Module.pageRead(capacity);
  HEAPU8.set(bytes, data);
  return bytes.length;
});

// Hands the page a block of output, UTF-8 bytes.
EM_JS(void, page_write, (const char* data, int size), { Module.pageWrite(HEAPU8.slice(data, data + size)); });

// Hands the page the prompt that asks for the next line, UTF-8 bytes: the view
// shows it as a terminal would, and the input is described by it.
EM_JS(void, page_prompt, (const char* data, int size), { Module.pagePrompt(HEAPU8.slice(data, data + size)); });

// Tells the page the value the dialogue accepted, and its level.
EM_JS(void, page_accepted, (int value, int level), { Module.pageAccepted(value, level); });

// Returns the reduction level of resistance value `value`, for the page's plot.
extern "C" EMSCRIPTEN_KEEPALIVE int resist_level(int value) { return endure_fn(value); }

// Return the first and the last value of the plot: the first value that shortens
// ailments at all, and the highest value the dialogue accepts.
extern "C" EMSCRIPTEN_KEEPALIVE int resist_first_value() { return reduce_fn(1); }
extern "C" EMSCRIPTEN_KEEPALIVE int resist_last_value() { return highest_value; }

int main() {
  writer out([](std::string_view bytes) { page_write(bytes.data(), static_cast<int>(bytes.size())); });
  auto fill = [](char* data, std::size_t capacity) {
    return static_cast<std::size_t>(page_read(data, static_cast<int>(capacity)));
  };
  reader in(fill, [](std::string_view prompt) { page_prompt(prompt.data(), static_cast<int>(prompt.size())); });
  run_dialogue(in, out, texts_utf8::dialogue, [](int value, int level) { page_accepted(value, level); });
  out.flush();
  return 0;
}
