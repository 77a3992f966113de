#!/usr/bin/env python3
"""The built window driven through AT-SPI, as a screen reader drives it.

The program runs on an X server of the test's own (Xvfb) under a real window manager
(openbox), with a D-Bus message bus of the test's own and the accessibility bus and
registry that at-spi2-core starts from it. The test reads the window's accessible tree and
invokes its actions over D-Bus, as a screen reader does:

  * while the Preferences dialog is up, no action of the main window acts: no second
    dialog, no check, nothing stored, no close; every call returns while the dialog is
    still open;
  * with an error box up (a column switch refused by a store that may only be read), the
    switch's toggle has returned before the box is seen, and the box is still shown;
  * a date cell is named by its location and its column, and a colour of a colour list
    offers its press alone (no toggle that would do nothing).

Usage: window_screen_reader_test.py TAVREL TAVREL_CONFIG
Exits 0 when every check holds, 1 when one fails and 77 (skipped) when the machine lacks
what the test needs.
"""

import importlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
# Only a bound on a hang, far above what a start, an action or an exit takes on a loaded
# machine. Nothing below waits for a time to pass: each wait ends as soon as its
# condition holds, and the bound is reached only when it never does.
PATIENCE_S = 120.0
# How often a condition is read again while it is waited for.
TICK_MS = 50

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
ACTION = "org.a11y.atspi.Action"
PROPERTIES = "org.freedesktop.DBus.Properties"
INSIDE_DESKTOP = "TAVREL_SCREEN_READER_DESKTOP"

# The test's own message bus: what a desktop's per-user bus allows, with the services
# installed on the machine (at-spi2-core's accessibility bus among them) started on demand.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <keep_umask/>
  <listen>%s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIPPED)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------
# The desktop: Xvfb and openbox, then a message bus of its own for the rest.


def start_desktop():
    """Starts Xvfb and openbox; gives the X server's process, openbox's and the display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
         "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    # Xvfb writes the display number it took once it accepts clients.
    with os.fdopen(read_end) as ready:
        number = ready.readline().strip()
    if not number:
        server.wait()
        raise Failure("Xvfb did not start")
    display = ":" + number
    environment = dict(os.environ, DISPLAY=display)
    # The window manager is up once it has announced what it supports on the root window;
    # xprop prints the root window's properties each time one changes.
    watch = subprocess.Popen(["stdbuf", "-oL", "xprop", "-root", "-spy"], env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    managed = False
    for line in watch.stdout:
        if line.startswith("_NET_SUPPORTED"):
            managed = True
            break
    watch.terminate()
    watch.wait()
    if not managed:
        end(manager)
        end(server)
        raise Failure("openbox did not start")
    return server, manager, display


def end(process):
    if process.poll() is None:
        process.terminate()
    process.wait()


def start_bus(work, runtime, environment):
    """Starts the test's own message bus; gives its process and its address."""
    config = os.path.join(work, "bus.conf")
    # A fixed address, so that the services the bus starts (which inherit its environment)
    # find it as the desktop's bus too.
    listen = "unix:path=" + os.path.join(runtime, "bus")
    with open(config, "w") as f:
        f.write(BUS_CONFIG % listen)
    read_end, write_end = os.pipe()
    bus = subprocess.Popen(
        ["dbus-daemon", "--nofork", "--config-file=" + config,
         "--print-address=%d" % write_end],
        pass_fds=(write_end,), env=dict(environment, DBUS_SESSION_BUS_ADDRESS=listen),
        stdin=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as said:
        address = said.readline().strip()
    if not address:
        end(bus)
        check(False, "the message bus did not start")
    return bus, address


def outer(argv):
    """Checks what the test needs, lays out the desktop and runs the test on it."""
    if len(argv) != 3:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "openbox", "xprop", "stdbuf", "dbus-daemon", "unshare", "mount"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed (scripts/deps-test lists it)")
    try:
        for module in ("dbus", "dbus.mainloop.glib", "gi.repository.GLib"):
            importlib.import_module(module)
    except ImportError as e:
        skip("%s has no D-Bus or GLib bindings (python3-dbus, python3-gi): %s"
             % (sys.executable, e))
    if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
        skip("no AT-SPI bus to start (at-spi2-core is not installed)")
    if os.geteuid() != 0:
        skip("needs root to mount the store that may only be read")
    if subprocess.call(["unshare", "--mount", "--propagation", "private", "true"],
                       stderr=subprocess.DEVNULL) != 0:
        skip("no mount namespace can be made here for the store that may only be read")
    work = tempfile.mkdtemp(prefix="tavrel-screen-reader-")
    try:
        # Where the buses put their sockets, and the program its runtime files.
        runtime = os.path.join(work, "run")
        os.mkdir(runtime, 0o700)
        server, manager, display = start_desktop()
        try:
            environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                               HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                               XDG_CACHE_HOME=os.path.join(work, "cache"))
            environment[INSIDE_DESKTOP] = work
            environment.pop("AT_SPI_BUS_ADDRESS", None)
            bus, address = start_bus(work, runtime, environment)
            environment["DBUS_SESSION_BUS_ADDRESS"] = address
            # The bus with the services it started, and the test with the programs it
            # starts, each form a process group of their own, which is ended whatever way
            # the test ends.
            test = subprocess.Popen(
                [sys.executable, os.path.abspath(__file__)] + argv[1:], env=environment,
                stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                return test.wait()
            finally:
                for process in (test, bus):
                    try:
                        os.killpg(process.pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                    process.wait()
        finally:
            end(manager)
            end(server)
    except Failure as e:
        print("FAILED: " + str(e))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------
# The accessible tree, read over the accessibility bus.


class Element:
    """One accessible object of an application: a bus name and an object path."""

    def __init__(self, desk, name, path):
        self.desk = desk
        self.bus_name = str(name)
        self.path = str(path)

    def _proxy(self):
        return self.desk.bus.get_object(self.bus_name, self.path, introspect=False)

    def __eq__(self, other):
        return isinstance(other, Element) and (self.bus_name, self.path) == (
            other.bus_name, other.path)

    def __hash__(self):
        return hash((self.bus_name, self.path))

    def name(self):
        return str(self._proxy().Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def role(self):
        return str(self._proxy().GetRoleName(dbus_interface=ACCESSIBLE))

    def text(self):
        """What it shows, as a screen reader reads it through its text interface."""
        proxy = self._proxy()
        count = int(proxy.Get(TEXT, "CharacterCount", dbus_interface=PROPERTIES))
        return str(proxy.GetText(0, count, dbus_interface=TEXT))

    def children(self):
        return [Element(self.desk, n, p)
                for n, p in self._proxy().GetChildren(dbus_interface=ACCESSIBLE)]

    def actions(self):
        return [str(a[0]) for a in self._proxy().GetActions(dbus_interface=ACTION)]

    def descendants(self):
        found = []
        pending = [self]
        while pending:
            e = pending.pop()
            found.append(e)
            pending.extend(e.children())
        return found

    def find(self, role, name):
        """The one element below of this role and name, or None."""
        matches = [e for e in self.descendants() if e.role() == role and e.name() == name]
        check(len(matches) <= 1, "%d elements are %s %r" % (len(matches), role, name))
        return matches[0] if matches else None

    def act(self, action):
        """Starts the action and gives its call, which is answered from the main loop."""
        actions = self.actions()
        check(action in actions, "%s %r offers %s, not %s"
              % (self.role(), self.name(), actions, action))
        call = Call("%s of %s %r" % (action, self.role(), self.name()))
        # No timeout of the bus's own: whether the call returns, and when, is what is
        # asserted, not how long it takes.
        self._proxy().DoAction(actions.index(action), dbus_interface=ACTION,
                               reply_handler=call.answered, error_handler=call.failed,
                               timeout=10 * PATIENCE_S)
        return call


class Call:
    def __init__(self, what):
        self.what = what
        self.returned = False
        self.result = None
        self.error = None

    def answered(self, result):
        self.returned = True
        self.result = bool(result)

    def failed(self, error):
        self.returned = True
        self.error = error


class Desk:
    """The accessibility bus of the desktop, and the applications on it."""

    def __init__(self):
        import dbus
        import dbus.mainloop.glib
        from gi.repository import GLib
        self.dbus = dbus
        self.glib = GLib
        dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
        main_bus = dbus.SessionBus()
        try:
            address = main_bus.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
                dbus_interface="org.a11y.Bus")
        except dbus.DBusException as e:
            skip("the message bus has no AT-SPI bus (at-spi2-core): %s" % e)
        self.main_bus = main_bus
        self.bus = dbus.bus.BusConnection(str(address))
        try:
            self.registry = Element(self, "org.a11y.atspi.Registry",
                                    "/org/a11y/atspi/accessible/root")
            self.registry.children()
        except dbus.DBusException as e:
            skip("the AT-SPI registry does not answer (at-spi2-core): %s" % e)

    def settle(self):
        """Hands out every answer that has arrived to its call."""
        context = self.glib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_until(self, what, condition):
        """Waits until condition() gives something true, and gives it."""
        deadline = time.monotonic() + PATIENCE_S
        loop = self.glib.MainLoop()
        found = [None]

        def test():
            self.settle()
            try:
                found[0] = condition()
            except self.dbus.DBusException:
                found[0] = None  # an element that went away while it was read
            if found[0] or time.monotonic() > deadline:
                loop.quit()
                return False
            return True

        if test():
            self.glib.timeout_add(TICK_MS, test)
            loop.run()
        check(found[0], "%s: not so after %d s" % (what, PATIENCE_S))
        return found[0]

    def application_of(self, pid):
        """The application of the process, once it has joined the registry."""
        def joined():
            for app in self.registry.children():
                try:
                    owner = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
                    if int(owner.GetConnectionUnixProcessID(
                            app.bus_name, dbus_interface="org.freedesktop.DBus")) == pid:
                        return app
                except self.dbus.DBusException:
                    pass
            return None
        return self.wait_until("the program joined the accessibility registry", joined)


# ---------------------------------------------------------------------------------------
# The program and its store.


class Program:
    started = 0

    def __init__(self, desk, tavrel, store, read_only_mount=None):
        # A runtime folder of its own, which the prober it starts for a check inherits.
        Program.started += 1
        self.runtime = os.path.join(os.environ[INSIDE_DESKTOP], "run%d" % Program.started)
        os.mkdir(self.runtime, 0o700)
        environment = dict(os.environ, QT_ACCESSIBILITY="1",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                           XDG_RUNTIME_DIR=self.runtime)
        command = [tavrel, "--settings", store]
        if read_only_mount:
            # A mount of the store's folder that may only be read, seen by this process
            # alone: even root's writes are refused there.
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && '
                       'exec "$@"', read_only_mount] + command
        self.process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL)
        self.desk = desk
        self.app = desk.application_of(self.process.pid)

    def windows(self):
        """The program's windows shown, as (role, name, element); a tooltip that the
        pointer's place may bring up is none."""
        shown = [(w.role(), w.name(), w) for w in self.app.children()]
        return [(r, n, w) for r, n, w in shown if r != "tool tip"]

    def window(self, role, name):
        for r, n, w in self.windows():
            if (r, n) == (role, name):
                return w
        return None

    def end(self):
        end(self.process)


class Store:
    def __init__(self, config, path):
        self.config = config
        self.path = path

    def run(self, *arguments):
        return subprocess.run([self.config, "--settings", self.path] + list(arguments),
                              check=True, stdout=subprocess.PIPE, text=True).stdout

    def listing(self):
        return self.run("list")

    def value(self, name):
        for line in self.listing().splitlines():
            fields = line.split("\t")
            if fields[0] == name:
                return fields[2]
        return None


def probers_of(program):
    """The probers running for the program's checks: the processes that inherited its
    runtime folder (a prober outlives no window, but is no child of it)."""
    entry = ("XDG_RUNTIME_DIR=" + program.runtime).encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == program.process.pid:
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if entry in f.read().split(b"\0"):
                    with open("/proc/%s/comm" % pid) as name:
                        found.append(name.read().strip())
        except OSError:
            continue
    return found


# ---------------------------------------------------------------------------------------
# The checks.


def act_and_wait_for(desk, element, action, what, condition):
    """Invokes the action and waits until condition() holds; gives the call, whose state
    is as it was the moment the condition was first seen to hold."""
    call = element.act(action)

    def seen_or_failed():
        # A call that failed can show nothing: it is reported below rather than waited on.
        return condition() or (call.returned and (call.error is not None or not call.result))

    desk.wait_until(what, seen_or_failed)
    check(call.error is None, "the call of %s failed: %s" % (call.what, call.error))
    check(not call.returned or call.result,
          "the call of %s answered that nothing was done" % call.what)
    # Every answer that came before the one that showed the condition is handed out.
    desk.settle()
    seen = Call(call.what)
    seen.returned, seen.result, seen.error = call.returned, call.result, call.error
    return seen, call


def check_returned(call, while_what):
    check(call.returned, "the call of %s had not returned while %s" % (call.what, while_what))
    check(call.error is None, "the call of %s failed: %s" % (call.what, call.error))
    check(call.result, "the call of %s answered that nothing was done" % call.what)


def open_preferences(desk, program, location):
    """Opens the Preferences dialog by its button's Press once the window has read its
    settings; gives the main window and the dialog."""
    main = desk.wait_until("the main window is shown",
                           lambda: program.window("frame", "Tavrel"))
    # The window reads its settings once it is first made active; the first location then
    # names its row's cells.
    desk.wait_until("the first location's cells are named after it",
                    lambda: main.find("label", "Drive %s, File 1 date" % location))
    preferences = desk.wait_until("the Preferences button is shown",
                                  lambda: main.find("push button", "Preferences"))
    opened, _ = act_and_wait_for(desk, preferences, "Press", "the Preferences dialog is shown",
                                 lambda: program.window("dialog", "Preferences"))
    check_returned(opened, "the dialog it opened was shown")
    check(len(program.windows()) == 2, "windows: %s" % program.windows())
    return main, program.window("dialog", "Preferences")


# The main window's actions, each of which acts when no dialog is up, and what it would do
# behind the dialog if it were let through.
BLOCKED_ACTIONS = [
    ("push button", "Preferences", "Press", "a second Preferences dialog"),
    ("push button", "About", "Press", "the About dialog over it"),
    ("push button", "The Basics", "Press", "the Basics dialog over it"),
    ("push button", "Check All", "Press", "a check behind it"),
    ("check box", "File 2 column", "Toggle", "the switch stored"),
    ("push button", "Check Drive, {location}", "Press", "a check of the row behind it"),
    ("push button", "Close", "Press", "the program ended with the dialog open"),
]


def no_action_acts_behind_a_modal_dialog(desk, tavrel, store, location, case):
    role, name, action, effect = case
    name = name.format(location=location)
    program = Program(desk, tavrel, store.path)
    try:
        main, dialog = open_preferences(desk, program, location)
        before = store.listing()
        element = main.find(role, name)
        check(element is not None, "no %s %r" % (role, name))
        # The call returns while the dialog is still the only one up.
        call = element.act(action)
        desk.wait_until("the call of %s returned" % call.what, lambda: call.returned)
        check(call.error is None, "the call of %s failed: %s" % (call.what, call.error))
        check(program.window("dialog", "Preferences") == dialog,
              "the dialog closed before the call of %s returned" % call.what)
        # The action was handed to the main loop; a question asked after the call returned
        # is answered only once it has run or been refused.
        shown = [(r, n) for r, n, _ in program.windows()]
        problems = []
        if shown != [("frame", "Tavrel"), ("dialog", "Preferences")]:
            problems.append("the windows are %s" % shown)
        after = store.listing()
        if after != before:
            problems.append("the store changed:\n%s\nbecame\n%s" % (before, after))
        probers = probers_of(program)
        if probers:
            problems.append("a check started: %s" % probers)
        if program.process.poll() is not None:
            problems.append("the program ended")
        check(not problems, "%s behind the Preferences dialog (%s): %s"
              % (call.what, effect, "; ".join(problems)))
        print("ok: %s behind the Preferences dialog returned at once and did nothing"
              % call.what)
    finally:
        program.end()


def the_main_window_acts_once_the_dialog_is_closed(desk, tavrel, store, location):
    program = Program(desk, tavrel, store.path)
    try:
        main, dialog = open_preferences(desk, program, location)
        # A date cell says where it stands: its location and its column.
        cell_name = "Drive %s, File 1 date" % location
        cell = main.find("label", cell_name)
        check(cell is not None, "no date cell named %r: %s" % (cell_name, sorted(
            e.name() for e in main.descendants() if e.role() == "label")))
        print("ok: a date cell is named %r" % cell.name())
        # And it is read through its text interface, which is how a screen reader reads a
        # static text (the value of one does not cross the bridge); the size cell beside it
        # likewise.
        try:
            shown = cell.text()
        except desk.dbus.exceptions.DBusException as failure:
            check(False, "the date cell has no text to read: %s" % failure)
        print("ok: the date cell reads %r through its text interface" % shown)
        # A colour of a colour list is chosen by its press; no toggle that does nothing.
        colours = [e for e in dialog.descendants() if e.role() == "list item"]
        check(colours, "no colour to choose in the dialog")
        offered = sorted(set(tuple(e.actions()) for e in colours))
        check(offered == [("Press",)], "the colours offer %s" % offered)
        print("ok: the %d colours of the dialog's lists offer their Press alone" % len(colours))
        # The dialog's own controls act; once it is gone the main window acts again.
        close = dialog.find("push button", "Close")
        check(close is not None, "the dialog has no Close button: %s"
              % [(e.role(), e.name()) for e in dialog.descendants()])
        closed, _ = act_and_wait_for(desk, close, "Press", "the dialog closed",
                                     lambda: len(program.windows()) == 1)
        check_returned(closed, "the dialog closed")
        check(store.value("FileNameCheckBox2") == "true", "the column is off already")
        switch = main.find("check box", "File 2 column")
        call = switch.act("Toggle")
        desk.wait_until("the column switch is stored",
                        lambda: call.returned and store.value("FileNameCheckBox2") == "false")
        check_returned(call, "it was stored")
        print("ok: with the dialog closed the column switch acts and is stored")
    finally:
        program.end()


def error_box_does_not_hold_the_toggle(desk, tavrel, store, folder):
    program = Program(desk, tavrel, store.path, read_only_mount=folder)
    try:
        main = desk.wait_until("the main window is shown",
                               lambda: program.window("frame", "Tavrel"))
        switch = desk.wait_until("the column switch is shown",
                                 lambda: main.find("check box", "File 1 column"))

        def error_box():
            boxes = [w for r, _, w in program.windows() if r == "alert message"]
            return boxes[0] if boxes else None

        seen, call = act_and_wait_for(desk, switch, "Toggle", "an error box is shown",
                                      error_box)
        box = error_box()
        texts = [e.name() for e in box.descendants()]
        print("ok: the refused switch shows %s %r: %s" % (box.role(), box.name(), texts))
        try:
            check_returned(seen, "the error box was shown")
            check(error_box() == box, "the error box went away by itself")
            check(any("Failed to set data for 'FileNameCheckBox1'" in t for t in texts),
                  "the box does not report the refused switch: %s" % texts)
            print("ok: the toggle had returned while the error box was shown")
        finally:
            # Closed as its user closes it, which also frees a call that was held.
            ok = [e for e in box.descendants()
                  if e.role() == "push button" and e.name() in ("OK", "&OK")]
            check(ok, "the error box has no OK button: %s" % texts)
            _, closing = act_and_wait_for(desk, ok[0], "Press", "the error box closed",
                                          lambda: error_box() is None)
            desk.wait_until("the toggle's call returned once the box was closed",
                            lambda: call.returned)
        check(store.value("FileNameCheckBox1") == "true", "the refused switch was stored")
    finally:
        program.end()


def inner(argv):
    tavrel, config = argv[1], argv[2]
    work = os.environ[INSIDE_DESKTOP]
    desk = Desk()
    location = os.path.join(work, "loc")
    os.mkdir(location)
    with open(os.path.join(location, "current.dbf"), "wb") as f:
        f.write(b"x" * 4321)
    stores = []

    def new_store():
        # Each case on a store of its own, so that one that fails leaves the next as it was.
        folder = os.path.join(work, "store%d" % len(stores))
        os.mkdir(folder)
        store = Store(config, os.path.join(folder, "settings.db"))
        store.run("set", "UNC1", location)
        stores.append(store)
        return store

    cases = [("%s %s behind the Preferences dialog" % (case[2], case[1]),
              no_action_acts_behind_a_modal_dialog,
              (desk, tavrel, new_store(), location, case))
             for case in BLOCKED_ACTIONS]
    cases.append(("the main window once the dialog is closed",
                  the_main_window_acts_once_the_dialog_is_closed,
                  (desk, tavrel, new_store(), location)))
    # A store the program finds it may only read: a column switch is refused with an
    # error box.
    read_only = new_store()
    folder = os.path.dirname(read_only.path)
    cases.append(("a toggle that brings up an error box", error_box_does_not_hold_the_toggle,
                  (desk, tavrel, read_only, folder)))
    failures = 0
    for label, test, arguments in cases:
        try:
            test(*arguments)
        except Failure as e:
            print("FAILED: " + str(e))
            failures += 1
        except desk.dbus.DBusException as e:
            print("FAILED: %s: the program stopped answering: %s" % (label, e))
            failures += 1
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


def stop_on_signal(number, frame):
    # Ended by the test runner (a timeout) or a user: the clean-up of each step runs.
    raise SystemExit(128 + number)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    if os.environ.get(INSIDE_DESKTOP):
        sys.exit(inner(sys.argv))
    sys.exit(outer(sys.argv))
