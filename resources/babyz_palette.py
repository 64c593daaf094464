"""The Babyz palette's 256 keys 0xRRGGBB (slot order), read from the program's
own source so that no script keeps a copy of the table."""
import pathlib
import re

HEADER = pathlib.Path(__file__).resolve().parent.parent / "conversion" / "palette.h"


def palette_keys(header=HEADER):
    text = pathlib.Path(header).read_text()
    body = text[text.index("BabyzPalette ="):]
    body = body[: body.index("});")]
    keys = [int(k, 16) for k in re.findall(r"0x([0-9A-Fa-f]{8})", body)]
    assert len(keys) == 256, len(keys)
    return keys
