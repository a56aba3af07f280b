"""Writes a page with one of its scripts inline, admitted by the page's policy
through the script's hash, so that it runs as the page is parsed, with no request.
    python3 inline_script.py page.html script.js output.html
The page names the script as <script src="script.js"></script>."""

import base64
import hashlib
import pathlib
import sys

page, script, output = (pathlib.Path(name) for name in sys.argv[1:])
html = page.read_text(encoding="utf-8")
code = script.read_text(encoding="utf-8").rstrip("\n")
tag = f'<script src="{script.name}"></script>'
if html.count(tag) != 1:
    sys.exit(f"{page}: no single {tag}")
if "</script" in code:
    sys.exit(f"{script}: holds </script, which would end it early")
digest = base64.b64encode(hashlib.sha256(code.encode("utf-8")).digest()).decode("ascii")
if html.count("script-src ") != 1:
    sys.exit(f"{page}: no single script-src in its policy")
html = html.replace("script-src ", f"script-src 'sha256-{digest}' ").replace(tag, f"<script>{code}</script>")
output.write_text(html, encoding="utf-8")
