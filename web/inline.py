"""Writes a page with some of its scripts and its style inline, each admitted by
the page's policy through its hash, so that the page needs no request for them
and each runs, or applies, as the page is parsed; and with the core's first
screen in its view.

    python3 inline.py page.html output.html screen.txt file...

The page names each file as <script src="name"></script> or as
<link rel="stylesheet" href="name">, once, and its policy has one script-src
and one style-src, which the hashes join. screen.txt is what the core shows
before it first waits for input: the page holds it where it says
<!--first screen--> (as a block of the view's, one write), and its last line,
the prompt that waits, where it says <!--first prompt-->.
"""

import base64
import hashlib
import html as markup
import pathlib
import sys


def hashed(html, directive, code):
    """Returns `html` with the SHA-256 of `code` among the sources of `directive`
    in its policy (the Content-Security-Policy meta element's content)."""
    digest = base64.b64encode(hashlib.sha256(code.encode("utf-8")).digest()).decode("ascii")
    start = html.index('content="', html.index('http-equiv="Content-Security-Policy"')) + len('content="')
    end = html.index('"', start)
    sources = [part.split() for part in html[start:end].split(";")]
    found = [part for part in sources if part and part[0] == directive]
    if len(found) != 1:
        sys.exit(f"no single {directive} in the page's policy")
    found[0].insert(1, f"'sha256-{digest}'")
    return html[:start] + "; ".join(" ".join(part) for part in sources if part) + html[end:]


page, output, screen, *files = (pathlib.Path(name) for name in sys.argv[1:])
html = page.read_text(encoding="utf-8")
first = screen.read_text(encoding="utf-8")
for marker, text in [("<!--first screen-->", f'<div><span role="paragraph">{markup.escape(first, quote=False)}</span></div>'),
                     ("<!--first prompt-->", markup.escape(first.rsplit("\n", 1)[-1], quote=False))]:
    if html.count(marker) != 1:
        sys.exit(f"{page}: no single {marker}")
    html = html.replace(marker, text)
for file in files:
    code = file.read_text(encoding="utf-8").rstrip("\n")
    script, style = f'<script src="{file.name}"></script>', f'<link rel="stylesheet" href="{file.name}">'
    tag, element, directive = ((script, "script", "script-src") if file.suffix == ".js"
                               else (style, "style", "style-src"))
    if html.count(tag) != 1:
        sys.exit(f"{page}: no single {tag}")
    if f"</{element}" in code:
        sys.exit(f"{file}: holds </{element}, which would end it early")
    html = hashed(html, directive, code).replace(tag, f"<{element}>{code}</{element}>")
output.write_text(html, encoding="utf-8")
