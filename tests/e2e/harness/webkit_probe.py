#!/usr/bin/python3
"""A plain WebKitGTK window, none of the shell's code: webkit_probe.py URL [--maximize] [--title T].
It shows the harness working with a real engine before and beside the shell."""
import argparse

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument("url")
p.add_argument("--maximize", action="store_true")
p.add_argument("--title", default="probe")
args = p.parse_args()

window = Gtk.Window(title=args.title)
window.set_default_size(640, 400)
view = WebKit2.WebView()
window.add(view)
window.connect("destroy", Gtk.main_quit)
if args.maximize:
    window.maximize()
window.show_all()
view.load_uri(args.url)
Gtk.main()
