#!/usr/bin/python3
"""The peer of the window's start: the smallest WebKitGTK window (GTK 3, WebKit2 4.1) that loads a
one-line page whose script sends one message. On that message it opens its home folder, the same
mark that the window's first status call leaves (see shell_bench.py), and then waits to be stopped."""
import os
import signal

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

PAGE = "<script>window.webkit.messageHandlers.ready.postMessage('status')</script>"


def on_message(_manager, _message):
    os.close(os.open(os.environ["HOME"], os.O_RDONLY | os.O_DIRECTORY))


def main():
    content = WebKit2.UserContentManager()
    content.connect("script-message-received::ready", on_message)
    content.register_script_message_handler("ready")
    view = WebKit2.WebView.new_with_user_content_manager(content)
    window = Gtk.Window(title="minimal")
    window.set_default_size(1180, 820)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.load_html(PAGE, "about:blank")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
