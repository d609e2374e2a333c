"""A desktop portal for the window tests, on whatever session bus DBUS_SESSION_BUS_ADDRESS names: the
host registry and the global-shortcuts calls the app makes, answering as a desktop would.

Usage: fake_portal.py MODE [TRIGGER_DESCRIPTION]
  bind     binds what it is asked to bind, describing the trigger as TRIGGER_DESCRIPTION (left out of
           the answer when not given)
  decline  the user declines the binding
  silent   never answers the binding (the user has not made up their mind yet)
  bare     a portal without the global-shortcuts interface

Every call it receives goes to standard output as one JSON line ({"call": NAME, ...}), "ready" first
once the portal's name is owned. Lines on standard input make it emit the signals:
  activate SHORTCUT_ID [TOKEN]      Activated (with the activation token when given), then Deactivated
  activate-other-session SHORTCUT_ID    Activated for a session the app does not own
  change TRIGGER_DESCRIPTION        ShortcutsChanged with every bound shortcut on that trigger
"""

import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REGISTRY = "org.freedesktop.host.portal.Registry"
REQUEST = "org.freedesktop.portal.Request"
SUCCESS, CANCELLED = 0, 1


def report(**fields):
    print(json.dumps(fields), flush=True)


def plain(value):
    """A D-Bus value as plain JSON-ready Python."""
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(value)
    return value


class Request(dbus.service.Object):
    """One request object, answered once on the main loop after the call has returned its handle."""

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        report(call="Request.Close", path=str(self._object_path))


class Portal(dbus.service.Object):
    def __init__(self, bus, mode, trigger):
        super().__init__(bus, PATH)
        self.bus, self.mode, self.trigger = bus, mode, trigger
        self.sessions = []
        self.bound = {}  # session handle: the shortcut ids bound on it

    def request_path(self, sender, options):
        token = str(options.get("handle_token", "t%d" % len(self.sessions)))
        return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)

    def answer_later(self, path, response, results):
        request = Request(self.bus, path)

        def answer():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(50, answer)
        return dbus.ObjectPath(path)

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="")
    def Register(self, app_id, options):
        report(call="Register", app_id=str(app_id), options=plain(options))

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender):
        report(call="CreateSession", options=plain(options))
        if self.mode == "bare":
            raise dbus.exceptions.DBusException("No such interface “%s”" % SHORTCUTS,
                                                name="org.freedesktop.DBus.Error.UnknownMethod")
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["session_handle_token"])
        self.sessions.append(session)
        return self.answer_later(self.request_path(sender, options), SUCCESS, {"session_handle": session})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
        report(call="BindShortcuts", session=str(session), shortcuts=plain(shortcuts),
               parent_window=str(parent_window), options=plain(options))
        path = self.request_path(sender, options)
        if self.mode == "silent":
            Request(self.bus, path)
            return dbus.ObjectPath(path)
        if self.mode == "decline":
            return self.answer_later(path, CANCELLED, {})
        self.bound[str(session)] = [str(shortcut_id) for shortcut_id, _ in shortcuts]
        return self.answer_later(path, SUCCESS, {"shortcuts": self.described(shortcuts)})

    def described(self, shortcuts):
        answer = []
        for shortcut_id, info in shortcuts:
            described = {"description": info["description"]}
            if self.trigger is not None:
                described["trigger_description"] = self.trigger
            answer.append((shortcut_id, dbus.Dictionary(described, signature="sv")))
        return dbus.Array(answer, signature="(sa{sv})")

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session, shortcuts):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        report(call="Get", interface=str(interface), name=str(name))
        if interface == SHORTCUTS and name == "version" and self.mode != "bare":
            return dbus.UInt32(2, variant_level=1)
        raise dbus.exceptions.DBusException("No such interface “%s”" % interface,
                                            name="org.freedesktop.DBus.Error.InvalidArgs")

    def command(self, line):
        words = line.split()
        if not words:
            return
        timestamp = dbus.UInt64(GLib.get_monotonic_time() // 1000)
        if words[0] == "activate":
            options = dbus.Dictionary({"activation_token": words[2]} if len(words) > 2 else {}, signature="sv")
            for session in self.bound:
                self.Activated(dbus.ObjectPath(session), words[1], timestamp, options)
                self.Deactivated(dbus.ObjectPath(session), words[1], timestamp, options)
        elif words[0] == "activate-other-session":
            other = PATH + "/session/someone_else/s1"
            self.Activated(dbus.ObjectPath(other), words[1], timestamp, dbus.Dictionary({}, signature="sv"))
        elif words[0] == "change":
            self.trigger = line.split(" ", 1)[1]
            for session, ids in self.bound.items():
                infos = [(i, {"description": "", "trigger_description": self.trigger}) for i in ids]
                self.ShortcutsChanged(dbus.ObjectPath(session), self.described(infos))
        report(call="emitted", line=line)


def main():
    mode = sys.argv[1]
    trigger = sys.argv[2] if len(sys.argv) > 2 else None
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, mode, trigger)
    bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        portal.command(line.strip())
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
    report(call="ready")
    loop.run()


if __name__ == "__main__":
    main()
