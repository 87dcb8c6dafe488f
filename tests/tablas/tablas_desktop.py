#!/usr/bin/python3
"""tablas on a desktop, used as a person uses it.

  tablas_desktop.py TABLAS

Starts a private X server (Xvfb) with a window manager (openbox), starts
TABLAS on a table that python3-dbf writes, and types and clicks into it
through the X server (xdotool): keys typed before any click, a double click
on a name and typing into the editor it opens, Space on a logical column
followed by a double click on a name, Enter on an empty number and 531.
The table is read back with python3-dbfread. Anything missing (a program,
the window manager) is a failure, not a skip.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbf
import dbfread

TITLE = 'GENTE - Tablas ZARO'
ROW = 18      # the grid's row and header height in pixels
NAME_X = 12   # inside the first column, NOMBRE


def fail(why):
    print('tablas_desktop: ' + why, file=sys.stderr)
    sys.exit(1)


def make_table(path):
    t = dbf.Table(path, 'NOMBRE C(10); CANTIDAD N(5,0); ACTIVO L', dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('Ana', 12, False))
    t.append(('Luis', None, False))
    t.append(('Marta', 3, False))
    t.close()


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-nolisten', 'tcp', '-screen', '0',
                               '1024x768x24'], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b''
    deadline = time.monotonic() + 15
    while not number.endswith(b'\n') and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        fail('Xvfb did not start')
    return server, ':' + number.decode().strip()


def wait_for(what, check, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.1)
    fail(what)


def main():
    if len(sys.argv) != 2:
        fail('usage: tablas_desktop.py TABLAS')
    tablas = os.path.abspath(sys.argv[1])
    for program in ('Xvfb', 'openbox', 'xdotool', 'xprop'):
        if not shutil.which(program):
            fail(program + ' is not installed (scripts/deps installs it)')

    work = tempfile.mkdtemp(prefix='tablas-desktop-')
    table = os.path.join(work, 'gente.dbf')
    make_table(table)
    server, display = start_x_server()
    env = dict(os.environ, DISPLAY=display, HOME=work, XDG_CONFIG_HOME=os.path.join(work, 'config'),
               XDG_DATA_HOME=os.path.join(work, 'data'), XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM='xcb',
               ASAN_OPTIONS='detect_leaks=0')
    env.pop('WAYLAND_DISPLAY', None)
    children = [server]
    try:
        wm = subprocess.Popen(['openbox', '--sm-disable'], env=env, stderr=subprocess.DEVNULL)
        children.append(wm)

        def wm_running():
            if wm.poll() is not None:
                fail('openbox ended at once')
            probe = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=env, capture_output=True,
                                   text=True)
            return 'window id' in probe.stdout
        wait_for('openbox did not take the screen', wm_running)

        app = subprocess.Popen([tablas, table], cwd=work, env=env)
        children.append(app)

        def x(*args):
            return subprocess.run(['xdotool', *args], env=env, capture_output=True, text=True, timeout=30)

        found = x('search', '--sync', '--onlyvisible', '--name', TITLE)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            fail('no window titled ' + TITLE)
        wait_for('the window manager did not activate the window',
                 lambda: x('getactivewindow').stdout.strip() == window)
        time.sleep(0.5)

        def keys(*names):
            x('key', '--delay', '60', *names)
            time.sleep(0.3)

        def typed(text):
            x('type', '--delay', '60', text)
            time.sleep(0.3)

        def double_click(row):
            x('mousemove', '--window', window, str(NAME_X), str(ROW + (row - 1) * ROW + ROW // 2))
            time.sleep(0.2)
            x('click', '--repeat', '2', '--delay', '80', '1')
            time.sleep(0.5)

        # Before any click: the grid has the keyboard on the first field.
        typed('Zoe')
        keys('Return')               # record 1: NOMBRE Zoe; on to CANTIDAD
        keys('Tab', 'space')         # ACTIVO of record 1 becomes true
        double_click(2)              # an editor on Luis, which no earlier key touches
        keys('Return')               # stores Luis as it was; on to CANTIDAD
        keys('Return')               # the empty number of record 2
        typed('531')
        keys('Return')
        double_click(3)              # the editor stays open after the double click
        keys('End')
        typed('x')
        keys('Return')
        keys('Escape')               # closes the window
        try:
            status = app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail('tablas did not end after Esc')
        if status != 0:
            fail('tablas ended with status %d' % status)
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()

    rows = [(r['NOMBRE'], r['CANTIDAD'], r['ACTIVO']) for r in dbfread.DBF(table, encoding='cp1252')]
    expected = [('Zoe', 12, True), ('Luis', 531, False), ('Martax', 3, False)]
    shutil.rmtree(work, ignore_errors=True)
    if rows != expected:
        fail('the table reads %r, not %r' % (rows, expected))
    print('tablas_desktop: the table reads back as typed')


if __name__ == '__main__':
    main()
