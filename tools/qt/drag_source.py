#!/usr/bin/python3
"""Not a test: another program to drag files from, as a file manager would.

drag_source.py TITLE PATH...  shows a window named TITLE whose one button,
dragged, offers the files at PATH as file:// addresses (text/uri-list).
Debian's python3-gi and gir1.2-gtk-3.0.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402

title, paths = sys.argv[1], sys.argv[2:]
uris = [Gio.File.new_for_path(path).get_uri() for path in paths]

window = Gtk.Window(title=title)
window.set_default_size(160, 80)
window.move(10, 10)
button = Gtk.Button(label="\n".join(p.rsplit("/", 1)[-1] for p in paths))
button.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
button.drag_source_add_uri_targets()
button.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
window.add(button)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
