// A build without a line editor: the terminal's own line discipline reads.
#include "console/line_editor.hpp"

bool start_line_editing(const std::vector<std::string>& /*locales*/) { return false; }

std::string read_edited_line(std::string_view /*prompt*/) { return {}; }
