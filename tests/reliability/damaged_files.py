#!/usr/bin/env python3
"""The damaged-file matrix: the whole game, run headless from an input script by the screenshot
runner, once for every player file and game archive in every damaged form.

Player files (options, hiscores, a profile): the game starts and plays to the script's end; the
damaged file is kept aside byte for byte, or left untouched where it cannot be read at all.
Game archives: the game stops with a message naming the file and status 255 (start-up's
level-pack check shows "Files corrupted" and the damaged packs), or plays on (the notices it
showed are listed in the table). Never a crash, a hang or a sanitizer report. A run is taken for
hung when it has used --cpu-limit seconds of processor time (a loop), or none for --stall seconds
(a wait on nothing): a busy machine makes a run slower, never hung.

  damaged_files.py --runner build/tools/screenshot/screenshot --game build/game [--jobs N]
                   [--cpu-limit SECONDS] [--stall SECONDS]
                   [--table FILE] [--only SUBSTRING] [--keep DIR] [--sparse N]
Prints the table of outcomes; exits 1 when any run breaks the rules above.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zlib

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "ERROR: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer")

# The damaged forms, each a function of (path, original bytes) that leaves the damage at path.
def cut_at_half(path, data):
    write(path, data[:len(data) // 2])

def zero_bytes(path, data):
    write(path, b"")

def random_bytes(path, data):
    write(path, random.Random(len(data) * 7919 + 17).randbytes(len(data)))

def bit_flipped(path, data):
    if not data:
        write(path, data)
        return
    middle = len(data) // 2
    write(path, data[:middle] + bytes([data[middle] ^ 0x10]) + data[middle + 1:])

def folder(path, data):
    os.mkdir(path)
    write(os.path.join(path, "inside.txt"), b"a folder where a file should be\n")

def unreadable(path, data):
    # A link to itself: no one, root included, can open or read it (too many levels of links).
    os.symlink(os.path.basename(path), path)

def fifo(path, data):
    # A named pipe with no writer: a plain open would wait for one forever.
    os.mkfifo(path)

FORMS = [("cut at half", cut_at_half), ("zero bytes", zero_bytes),
         ("random bytes", random_bytes), ("bit flipped", bit_flipped), ("folder", folder),
         ("unreadable (link loop)", unreadable), ("unreadable (fifo)", fifo)]

def write(path, data):
    with open(path, "wb") as f:
        f.write(data)

def read(path):
    with open(path, "rb") as f:
        return f.read()

def kind_of(path):
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return "missing"
    if stat.S_ISLNK(mode):
        return "link"
    if stat.S_ISDIR(mode):
        return "folder"
    if stat.S_ISFIFO(mode):
        return "fifo"
    return "file"


class Game:
    """Where the runner finds the game, and how one run is made."""

    def __init__(self, runner, game_dir, cpu_limit, stall, keep, sparse=0):
        self.runner = os.path.abspath(runner)
        self.game_dir = os.path.abspath(game_dir)
        self.cpu_limit = cpu_limit
        self.stall = stall
        self.keep = keep
        self.sparse = sparse

    def scratch_game(self, root):
        """A game folder of links to the built one's contents, with data/ copied."""
        work = os.path.join(root, "game")
        os.mkdir(work)
        for name in os.listdir(self.game_dir):
            source = os.path.join(self.game_dir, name)
            if name == "data":
                shutil.copytree(source, os.path.join(work, name))
            else:
                os.symlink(source, os.path.join(work, name))
        return work

    def run(self, root, home, work, script_text):
        script = os.path.join(root, "input.txt")
        write(script, script_text.encode())
        shots = os.path.join(root, "shots")
        os.makedirs(shots, exist_ok=True)
        env = dict(os.environ)
        env["HOME"] = home
        env["SDL_VIDEODRIVER"] = "dummy"
        env["SDL_AUDIODRIVER"] = "dummy"
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        env["MIRETHORN_GAME_FOLDER"] = work
        command = [self.runner, "--script", script, shots]
        if self.sparse > 1:
            command += ["--sparse", str(self.sparse)]
        code, out, err = run_watched(command, self.cpu_limit, self.stall, cwd=work, env=env)
        # The script's last shot is taken only when the game played to the script's end.
        reached = os.path.exists(os.path.join(shots, "last.png"))
        return Run(code, out.decode(errors="replace"), err.decode(errors="replace"), reached)


def cpu_seconds(pid):
    """The processor time process `pid` has used (all its threads), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
    except (OSError, IndexError):
        return None
    # utime and stime, fields 14 and 15 of the line; the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_watched(command, cpu_limit, stall, **popen_args):
    """Runs `command` in a session of its own to its end, with no input, and gives its status, output
    and error output. A run that has used `cpu_limit` seconds of processor time, or none for
    `stall` seconds, is killed with its session: its status is then None."""
    with subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True, **popen_args) as proc:
        used, still_since = None, time.monotonic()
        while True:
            try:
                out, err = proc.communicate(timeout=0.5)
                return proc.returncode, out, err
            except subprocess.TimeoutExpired:
                pass  # the output read so far is kept for the next call
            now_used = cpu_seconds(proc.pid)
            if now_used != used:
                used, still_since = now_used, time.monotonic()
            if (used or 0) >= cpu_limit or time.monotonic() - still_since >= stall:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                out, err = proc.communicate()
                return None, out, err


class Run:
    """One run's exit status (None: killed as hung), output, and whether it played to
    the script's end."""

    def __init__(self, code, out, err, reached):
        self.code = code
        self.out = out
        self.err = err
        self.reached = reached

    def text(self):
        return self.out + self.err

    def boxes(self):
        """The message boxes the game showed, as the runner lists them."""
        marks = ("screenshot: message box: ", "screenshot: message box (serious): ")
        return [line.split(": ", 2)[2] for line in self.err.splitlines() if line.startswith(marks)]


def sanitizer_report(text):
    return any(mark in text for mark in SANITIZER_MARKS)


def status_text(code):
    if code is None:
        return "hang (killed)"
    if code < 0:
        try:
            return "signal " + signal.Signals(-code).name
        except ValueError:
            return "signal %d" % -code
    return "status %d" % code


class Case:
    def __init__(self, group, target, form):
        self.group = group      # "player" or "data"
        self.target = target    # a Target
        self.form = form        # (name, function)
        self.outcome = ""
        self.ok = False
        self.detail = ""


def check_player_file(case, before_kind, damaged, path, run, folder_before):
    """The game played; the damaged file is kept aside byte for byte, or left as it was."""
    problems = play_problems(run)
    what = ""
    kind = kind_of(path)
    if before_kind != "file":
        # A folder, a link loop or a pipe: nothing the game could read, to be left as it is.
        what = "left as it was (%s)" % kind if kind == before_kind else "replaced: now %s" % kind
        if kind != before_kind:
            problems.append(what)
    else:
        folder_now = os.path.dirname(path)
        aside = [name for name in sorted(os.listdir(folder_now))
                 if os.path.join(folder_now, name) != path
                 and kind_of(os.path.join(folder_now, name)) == "file"
                 and name not in folder_before
                 and read(os.path.join(folder_now, name)) == damaged]
        if kind == "file" and read(path) == damaged:
            what = "left untouched"
        elif aside:
            what = "kept aside as " + aside[0]
        else:
            what = "LOST"
            problems.append("damaged file lost")
    case.ok = not problems
    if run.code == 0 and run.reached:
        played = "plays on"
    else:
        played = status_text(run.code) if run.code != 0 else "ends early"
    case.outcome = played + "; " + what
    if problems:
        case.detail = "; ".join(problems)


# The level-pack check of start-up: an archive without its entry "pack.txt" ends the game with
# this message box, the damaged packs on its next lines, and exit status 255.
PACK_CHECK_BOX = "Files corrupted"


def check_game_data(case, run, names):
    """The game stops with a message naming the file and status 255, or plays on (the notices it
    showed are listed)."""
    problems = []
    text = run.text()
    boxes = run.boxes()
    if sanitizer_report(text):
        problems.append("sanitizer report")
    if run.code == 0 and run.reached:
        case.outcome = "plays on"
        if boxes:
            case.outcome += " after the notice " + "; ".join('"%s"' % b for b in boxes)
    elif run.code == 0:
        case.outcome = "ends early, status 0, " + ("; ".join(boxes) or "no message")
        problems.append("ended early, reported as success")
    elif run.code == 255:
        named = [n for n in names if n in text]
        message = next((line.strip() for line in text.splitlines() if any(n in line for n in names)), "")
        if named and PACK_CHECK_BOX in boxes:
            case.outcome = 'stops, 255: "%s" and %s' % (PACK_CHECK_BOX, message[:90])
        elif named:
            case.outcome = "stops, 255: " + message[:90]
        else:
            case.outcome = "stops, 255, the file unnamed"
            problems.append("message names no file")
    else:
        case.outcome = status_text(run.code)
        problems.append(status_text(run.code))
    case.ok = not problems
    if problems:
        case.detail = "; ".join(problems)


def table(cases):
    lines = ["| file | damage | outcome | verdict |", "| --- | --- | --- | --- |"]
    for c in cases:
        verdict = "ok" if c.ok else "FAULT: " + c.detail
        lines.append("| %s | %s | %s | %s |" % (c.target.label, c.form[0], c.outcome.replace("|", "/"), verdict))
    return "\n".join(lines)


# Profiles are stored scrambled: byte k times (k mod 10) + 1, as a 32-bit little-endian integer.
def unscramble(data):
    if len(data) % 4:
        return None
    out = bytearray()
    for k in range(len(data) // 4):
        value = int.from_bytes(data[4 * k:4 * k + 4], "little", signed=True)
        out.append((value // (k % 10 + 1)) & 0xFF)
    return bytes(out)


def scramble(plain):
    return b"".join(int(b * (k % 10 + 1)).to_bytes(4, "little", signed=True) for k, b in enumerate(plain))


def set_profile_keys(path, keys):
    """Sets number keys of the profile at path (scrambled on disk)."""
    text = unscramble(read(path)).decode("latin-1")
    for key, value in keys.items():
        line = "\t%s=%.8f" % (key, value)
        pattern = re.compile(r"^\s*%s\s*=.*$" % re.escape(key), re.M)
        if pattern.search(text):
            text = pattern.sub(line, text, count=1)
        else:
            text = text.rstrip().rstrip("}").rstrip() + "\n" + line + "\n}\n"
    write(path, scramble(text.encode("latin-1")))


def quest_positions(source_dir):
    """The first quest entry of each kind (1 board, 2 puzzle, 3 ring) in the shipped sequence."""
    text = read(os.path.join(source_dir, "content", "settings_lp", "sequencer.tsc")).decode()
    first = {}
    for number, kind in re.findall(r"Level(\d+)\s*\{[^}]*?Type\s*=\s*(\d+)", text):
        first.setdefault(int(kind), int(number))
    return first


# One run: the start-up from the given home, a name typed should the first-profile entry ask for
# one, Play Quest on the title's menu, Play under the first tutorial, then the quest level (or
# whatever the damage left on the screen) a while; the run stops itself at the last frame.
SCRIPT = """\
800 type Tess
805 key 13
1000 move 400 288
1002 click left
1600 move 400 580
1602 click left
1900 move 420 300
1902 click left
2100 shot last
2101 stop
"""

PLAYER_FILES = [("options", "Library/Preferences/.Glyphor/data/options.tsc"),
                ("hiscores", "Library/Preferences/.Glyphor/data/hiscores.dat"),
                ("profile", "Library/Preferences/.Glyphor/profiles-levelpack/tess.dat")]
ARCHIVES = [("settings", "settings_lp.bca"), ("board levels", "runes_levels_lp.bca"),
            ("popups", "popups_lp.bca"), ("story", "story.bca"),
            ("puzzle levels", "puzzle_levels_lp.bca"), ("ring levels", "ring_levels_lp.bca")]


# ---- Files well formed but huge: each is read in bounded time and memory (a hiscore table far
# longer than the game keeps, pictures whose headers claim gigabytes of pixels, a long song cut
# short at its end). Made here; in the run's game folder the pictures take the place of the
# background of the ring game that the script plays, and the song that of the first game song.
def many_hiscores(path, data):
    entry = ('Score%d{\n\tname="player %d"\n\tscore=%d.00000000\n\tgameID=3.00000000\n'
             '\ttypeID=1.00000000\n\tdate="11/12/2026"\n\thelpVar="level-%d.tsc"\n}\n')
    write(path, "".join(entry % (i, i, i, i) for i in range(20000)).encode())

def png_chunk(kind, body):
    return (len(body).to_bytes(4, "big") + kind + body
            + (zlib.crc32(kind + body) & 0xFFFFFFFF).to_bytes(4, "big"))

def huge_png(path, data):
    # 20,000 x 20,000 RGB over the data of its first rows only.
    header = (20000).to_bytes(4, "big") * 2 + bytes([8, 2, 0, 0, 0])
    rows = zlib.compress(b"\0" * (20000 * 3 + 1) * 4)
    write(path, b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", rows)
          + png_chunk(b"IEND", b""))

def huge_jpeg(path, data):
    # The shipped picture's header claiming 32,767 x 32,767, cut to 4 KB.
    out = bytearray(data[:4096])
    at = out.find(b"\xff\xc0")
    out[at + 5:at + 9] = (32767).to_bytes(2, "big") * 2
    write(path, bytes(out))

# The Ogg checksum is zlib's CRC-32 unreflected, with neither a start nor an end value: zlib's
# over the bytes with their bits reversed, start and end values undone, then reversed itself.
# (A checksum a byte at a time in Python took seconds over the half-hour song.)
BITS_REVERSED = bytes(int("{:08b}".format(i)[::-1], 2) for i in range(256))

def ogg_page_crc(page):
    reflected = zlib.crc32(bytes(page).translate(BITS_REVERSED), 0xFFFFFFFF) ^ 0xFFFFFFFF
    return int("{:032b}".format(reflected)[::-1], 2)

def ogg_pages(data):
    """An Ogg file's pages, each a bytearray, up to the first that does not read as one."""
    pages, pos = [], 0
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
        segments = data[pos + 26]
        length = 27 + segments + sum(data[pos + 27:pos + 27 + segments])
        pages.append(bytearray(data[pos:pos + length]))
        pos += length
    return pages

def long_song_cut(path, data, minutes=30):
    """The shipped song's audio pages played over and over for `minutes`, then cut by 100 bytes."""
    pages = ogg_pages(data)
    heads = [p for p in pages if int.from_bytes(p[6:14], "little") == 0]
    audio = pages[len(heads):]
    frames = int.from_bytes(audio[-1][6:14], "little")
    rate = int.from_bytes(heads[0][28 + 12:28 + 16], "little")
    copies = max(1, minutes * 60 * rate // max(frames, 1))
    out, sequence = [bytes(p) for p in heads], len(heads)
    for copy in range(copies):
        for k, page in enumerate(audio):
            page = bytearray(page)
            granule = int.from_bytes(page[6:14], "little", signed=True)
            if granule != -1:
                page[6:14] = (granule + copy * frames).to_bytes(8, "little")
            page[5] &= ~4 & 0xFF
            if copy == copies - 1 and k == len(audio) - 1:
                page[5] |= 4
            page[18:22] = sequence.to_bytes(4, "little")
            page[22:26] = b"\0\0\0\0"
            page[22:26] = ogg_page_crc(page).to_bytes(4, "little")
            sequence += 1
            out.append(bytes(page))
    write(path, b"".join(out)[:-100])

HUGE_CASES = [("hiscores", "player", "Library/Preferences/.Glyphor/data/hiscores.dat",
               ("20,000 entries", many_hiscores)),
              ("ring game background", "game", "gfx/ring-game/game-ring3.jpg", ("PNG of 20,000 x 20,000", huge_png)),
              ("ring game background", "game", "gfx/ring-game/game-ring3.jpg", ("JPEG claiming 32,767 x 32,767", huge_jpeg)),
              ("game song", "game", "sfx/game-song-1.ogg", ("30 minutes, cut by 100 bytes", long_song_cut))]
# ---- end of the huge files


# ---- Pictures and songs a player means, however large: a camera's photo (a PNG of 12,000 x
# 9,000, decoded down to what the game shows) in place of the ring game's background, and a song
# made of chained streams, longer than what may be decoded whole, in place of the first game
# song. Both are used, in bounded memory: the game plays on.
def camera_photo_png(path, data, width=12000, height=9000):
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    packer = zlib.compressobj(1)
    sky, hill = bytes([90, 150, 230]) * (width // 2), bytes([50, 130, 60]) * (width - width // 2)
    rows = [packer.compress(b"\0" + (sky + sky if y < height // 2 else sky + hill))
            for y in range(height)]
    rows.append(packer.flush())
    write(path, b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", b"".join(rows))
          + png_chunk(b"IEND", b""))

def chained_song(path, data, seconds=400):
    """The shipped song played over and over as a chain of streams, each with its own serial
    number, until `seconds`."""
    pages = ogg_pages(data)
    rate = int.from_bytes(pages[0][28 + 12:28 + 16], "little")
    frames = max(int.from_bytes(p[6:14], "little", signed=True) for p in pages)
    out = []
    for copy in range(-(-seconds * rate // max(frames, 1))):
        for page in pages:
            page = bytearray(page)
            page[14:18] = (0x5EED0000 + copy).to_bytes(4, "little")
            page[22:26] = b"\0\0\0\0"
            page[22:26] = ogg_page_crc(page).to_bytes(4, "little")
            out.append(bytes(page))
    write(path, b"".join(out))

PLAYER_MEDIA_CASES = [
    ("ring game background", "game", "gfx/ring-game/game-ring3.jpg", ("PNG photo of 12,000 x 9,000", camera_photo_png)),
    ("game song", "game", "sfx/game-song-1.ogg", ("chained streams, 400 s", chained_song))]
# ---- end of the pictures and songs a player means


class Target:
    def __init__(self, label, kind, path):
        self.label = label
        self.kind = kind  # "player", "data" (an archive) or "game" (another file of the game folder)
        self.path = path  # under the home or under the game folder


def own_game_file(work, relative):
    """The game folder's file at `relative` made the run's own: every folder on the way becomes a
    folder of links to the built one's entries."""
    parts = relative.split("/")
    here = work
    for part in parts[:-1]:
        inside = os.path.join(here, part)
        source = os.path.realpath(inside)
        os.remove(inside)
        os.mkdir(inside)
        for name in os.listdir(source):
            os.symlink(os.path.join(source, name), os.path.join(inside, name))
        here = inside
    path = os.path.join(here, parts[-1])
    data = read(path)
    os.remove(path)
    write(path, data)
    return path


def run_case(game, template_home, case, root):
    os.makedirs(root)
    home = os.path.join(root, "home")
    shutil.copytree(template_home, home, symlinks=True)
    work = game.scratch_game(root)
    target = case.target
    if target.kind == "player":
        path = os.path.join(home, target.path)
    elif target.kind == "game":
        path = own_game_file(work, target.path)
    else:
        path = os.path.join(work, "data", target.path)
    original = read(path)
    os.remove(path)
    case.form[1](path, original)
    before_kind = kind_of(path)
    damaged = read(path) if before_kind == "file" else None
    folder_before = set(os.listdir(os.path.dirname(path)))
    run = game.run(root, home, work, SCRIPT)
    if target.kind == "player":
        check_player_file(case, before_kind, damaged, path, run, folder_before)
    else:
        check_game_data(case, run, [target.path, os.path.splitext(target.path)[0]])
    if not case.ok:
        case.detail += " | " + run.text().strip().replace("\n", " / ")[-300:]
    return case


# ---- Saved values at their limits, and custom levels that cannot be played -------------------
# A profile whose saved counts stand at the ends of the int range (or far beyond it) resumes an
# endless and a time-attack game and plays it: the game plays on without a sanitizer report. A
# custom level that cannot be played (binary, a folder, a pipe, a link loop, a board without a
# usable cell) is refused on the level selector's Play with a notice naming it: no game starts,
# no hiscore names it, and the file is left as it was.

# The title's buttons as a player who already has a profile meets them (the menu has faded in).
TITLE_TO_MODE = """\
800 type Tess
805 key 13
1200 move 400 332
1202 click left
1350 move 400 {mode_y}
1352 click left
"""
ENDLESS_Y, TIME_ATTACK_Y = 377, 332

# Continue the mode's saved game, place a block or two, and stop.
RESUME_SCRIPT = TITLE_TO_MODE + """\
1500 move 400 288
1502 click left
1700 move 500 300
1702 click left
1800 move 460 320
1802 click left
2000 shot last
2001 stop
"""

# The selector: back from the first entry onto the last (the one custom level), then Play.
CUSTOM_SCRIPT = TITLE_TO_MODE.format(mode_y=ENDLESS_Y) + """\
1500 move 460 510
1502 click left
1700 move 280 308
1702 click left
1900 shot last
1901 stop
"""

# Every count the profile keeps, as the endless (or time-attack) resume and the quest read them.
LIMIT_KEYS = ["Blocks", "Points", "RecivedSpells", "DroppedSpells", "Time"]
QUEST_LIMIT_KEYS = ["seqHits", "recivedSpells", "pointsActual", "pointsTotal", "puzzlesClicks",
                    "levelUsedBlocks", "levelRrecivedSpells", "levelDroppedSpells",
                    "RMGRecivedSpell1"]
LIMITS = [("at the int maximum", 2147483647.0), ("at the int minimum", -2147483648.0),
          ("far beyond the int range", 1e30)]


def set_profile_string(path, key, value):
    text = unscramble(read(path)).decode("latin-1")
    text = text.rstrip().rstrip("}").rstrip() + '\n\t%s="%s"\n}\n' % (key, value)
    write(path, scramble(text.encode("latin-1")))


def write_holes_level(path):
    rows = "".join('  Line%d = "%s"\n' % (k, " ".join(["0"] * 15)) for k in range(1, 16))
    write(path, ("Board {\n" + rows + "}\n").encode())


CUSTOM_FORMS = [("random bytes", random_bytes), ("folder", folder), ("unreadable (link loop)", unreadable),
                ("unreadable (fifo)", fifo), ("no usable cell", lambda path, data: write_holes_level(path))]


class LimitTarget(Target):
    """A profile with every saved count at one limit, resuming the game of one mode."""

    def __init__(self, mode, prefix, level, mode_y):
        Target.__init__(self, "profile counts, %s resumed" % mode, "values", PLAYER_FILES[2][1])
        self.prefix, self.level, self.mode_y = prefix, level, mode_y

    def run_case(self, game, template_home, case, root):
        os.makedirs(root)
        home = os.path.join(root, "home")
        shutil.copytree(template_home, home, symlinks=True)
        path = os.path.join(home, self.path)
        value = case.form[1]
        keys = {self.prefix + k: value for k in LIMIT_KEYS}
        keys.update({k: value for k in QUEST_LIMIT_KEYS})
        keys[self.prefix + "Resume"] = 1
        set_profile_keys(path, keys)
        set_profile_string(path, self.prefix + "Level", self.level)
        run = game.run(root, home, game.game_dir, RESUME_SCRIPT.format(mode_y=self.mode_y))
        check_plays_on(case, run)
        if not case.ok:
            case.detail += " | " + run.text().strip().replace("\n", " / ")[-300:]
        return case


def home_with_folder_for(template_home, root, relative):
    """A copy of the template home in a new folder `root`, with the folder of the file at
    `relative` in it made; the home and the file's full path."""
    os.makedirs(root)
    home = os.path.join(root, "home")
    shutil.copytree(template_home, home, symlinks=True)
    path = os.path.join(home, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return home, path


def hiscore_names(home, name):
    """Whether an entry of the home's hiscore table names the level file `name`."""
    hiscores = os.path.join(home, PLAYER_FILES[1][1])
    return kind_of(hiscores) == "file" and name.encode() in read(hiscores)


def settle(case, problems, run):
    """The case's verdict from its problems, the run's last output added to a fault."""
    case.ok = not problems
    case.detail = "; ".join(problems)
    if problems:
        case.detail += " | " + run.text().strip().replace("\n", " / ")[-300:]
    return case


class CustomLevelTarget(Target):
    """One custom level in the custom-levels folder, chosen on the endless selector and played."""

    def __init__(self):
        Target.__init__(self, "custom level", "custom",
                        "Library/Preferences/.Glyphor/custom-levels/broken.tsc")

    def run_case(self, game, template_home, case, root):
        home, path = home_with_folder_for(template_home, root, self.path)
        case.form[1](path, b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)
        before_kind = kind_of(path)
        run = game.run(root, home, game.game_dir, CUSTOM_SCRIPT)
        check_plays_on(case, run)
        problems = [case.detail] if case.detail else []
        notices = refusals_of(run, path)
        if not notices and case.form not in CUSTOM_SHAPES:
            problems.append("no notice names the level")
        if hiscore_names(home, "custom-levels"):
            problems.append("a hiscore names the level")
        if kind_of(path) != before_kind:
            problems.append("the level was replaced: now %s" % kind_of(path))
        if notices:
            case.outcome += ' after the notice "%s"' % notices[0].replace(os.path.dirname(path) + "/", "")
        return settle(case, problems, run)


def refusals_of(run, path):
    """The notices of the level selector's Play refusing the level at `path`, as the game also
    prints them (the notice itself shows on the screen)."""
    mark = "Can't play level " + path + ": "
    return [line for line in run.out.splitlines() if line.startswith(mark)]


def play_problems(run):
    """What kept the run from playing to the script's end cleanly: none when it did."""
    problems = []
    if run.code != 0:
        problems.append(status_text(run.code))
    elif not run.reached:
        problems.append("ended before the script's end")
    if sanitizer_report(run.text()):
        problems.append("sanitizer report")
    return problems


def check_plays_on(case, run):
    problems = play_problems(run)
    case.outcome = "plays on" if not problems else "; ".join(problems)
    case.ok = not problems
    case.detail = "; ".join(problems)


def limit_and_custom_cases(only):
    """The cases of this block whose label and form hold `only`."""
    cases = []
    for target in (LimitTarget("endless", "endless", "level_endless_01.tsc", ENDLESS_Y),
                   LimitTarget("time attack", "time", "level_timed_01.tsc", TIME_ATTACK_Y)):
        cases += [Case(target.kind, target, form) for form in LIMITS
                  if only in target.label + " " + form[0]]
    target = CustomLevelTarget()
    cases += [Case(target.kind, target, form) for form in CUSTOM_FORMS
              if only in target.label + " " + form[0]]
    return cases

# ---- End of the block of saved values at their limits and custom levels ------------------------


# ---- Custom levels that can never deal a block or that the screen cannot show ------------------
# Each is refused on the endless selector's Play with a notice naming it (no game, no hiscore, the
# file left as it was). A saved time-attack game of a level that deals nothing (the level changed
# after the save) plays out its last seconds and its summary without a move: no hiscore entry.
def unplayable_level(level_keys, board_rows=5, board_columns=5, extra=""):
    rows = "".join('  Line%d = "%s"\n' % (k, " ".join(["1"] * board_columns))
                   for k in range(1, board_rows + 1))
    text = "Settings {\n  Level {\n    Number = 7\n    Time = 60\n" + level_keys + "  }\n}\n"
    if board_rows:
        text += "Board {\n" + rows + "}\n"
    return (text + extra).encode()

def level_lists(runes, shapes):
    return '    AvailableRunes = "%s"\n    AvailableBlocks = "%s"\n' % (runes, shapes)

UNPLAYABLE_LEVELS = [
    ("no Board group, no AvailableBlocks", unplayable_level('    AvailableRunes = "1 2"\n', 0)),
    ("empty AvailableBlocks", unplayable_level(level_lists("1 2", ""))),
    ("empty AvailableRunes", unplayable_level(level_lists("", "1 2"))),
    ("unknown block numbers only", unplayable_level(level_lists("1 2", "97 98 99"))),
    ("unknown rune numbers only", unplayable_level(level_lists("97 98", "1 2"))),
    ("a rune number without a picture", unplayable_level(level_lists("1 2 99", "1 2"))),
    ("a laid rune without a picture", unplayable_level(
        level_lists("1 2", "1 2"), extra='Runes {\n  Read = "1"\n  Line1 = "0 55"\n}\n')),
    ("99 rows", unplayable_level(level_lists("1 2", "1 2"), 99)),
    ("99 columns", unplayable_level(level_lists("1 2", "1 2"), 5, 99)),
]

NOTHING_TO_DEAL = unplayable_level(level_lists("1 2", ""))

# Continue the time-attack game saved two seconds before its end, click through its summary
# (clicks in a corner that no title button covers), and stop on the title.
NOTHING_TO_DEAL_SCRIPT = TITLE_TO_MODE.format(mode_y=TIME_ATTACK_Y) + """\
1500 move 400 288
1502 click left
1600 move 790 590
""" + "".join("%d click left\n" % frame for frame in range(1800, 2900, 10)) + """\
3000 shot last
3001 stop
"""


class UnplayableLevelTarget(CustomLevelTarget):
    """A custom level well formed as text that no game could be played on."""

    def run_case(self, game, template_home, case, root):
        text = case.form[1]
        case.form = (case.form[0], lambda path, data: write(path, text))
        return CustomLevelTarget.run_case(self, game, template_home, case, root)


class NothingToDealResumeTarget(Target):
    """A saved time-attack game whose level deals nothing, continued to its end."""

    def __init__(self):
        Target.__init__(self, "saved time attack on a level that deals nothing", "values",
                        "Library/Preferences/.Glyphor/custom-levels/nothing-to-deal.tsc")

    def run_case(self, game, template_home, case, root):
        home, path = home_with_folder_for(template_home, root, self.path)
        write(path, NOTHING_TO_DEAL)
        profile = os.path.join(home, PLAYER_FILES[2][1])
        set_profile_keys(profile, {"timeResume": 1, "timeBlocks": 0, "timePoints": 0,
                                   "timeTime": 58000})
        set_profile_string(profile, "timeLevel", path)
        run = game.run(root, home, game.game_dir, NOTHING_TO_DEAL_SCRIPT)
        check_plays_on(case, run)
        problems = [case.detail] if case.detail else []
        if hiscore_names(home, "nothing-to-deal"):
            problems.append("a hiscore names the level")
        resumed = unscramble(read(profile)) or b""
        if re.search(rb"timeResume\s*=\s*1", resumed):
            problems.append("the game did not reach its end")
        if not problems:
            case.outcome += ", its summary ended without a hiscore entry"
        return settle(case, problems, run)


def unplayable_cases(only):
    """The cases of this block whose label and form hold `only`."""
    target = UnplayableLevelTarget()
    cases = [Case(target.kind, target, form) for form in UNPLAYABLE_LEVELS
             if only in target.label + " " + form[0]]
    target = NothingToDealResumeTarget()
    cases += [Case(target.kind, target, form) for form in [("2 s before its end", None)]
              if only in target.label + " " + form[0]]
    return cases

# ---- End of the block of custom levels that can never deal a block or cannot be shown ----------


# ---- Key/group texts of deep groups and long names, files past every bound, links into /proc ----
# Each player file with such groups added to its own text (a profile scrambled as on disk): the
# game reads it and plays on, and a file it saves keeps its size, not its depth times its lines.
# A file of 1 GB (sparse) and a link to /proc/self/pagemap, which reports no size and gives
# without end, are no player files: kept aside unread, and the game plays on. As custom levels,
# the shapes are played as levels of no board, the others refused on Play with a notice naming
# them.
def long_name_groups():
    return "n" * 100000 + "{\n" + "k=1\n" * 10000 + "}\n"

def deep_groups():
    return "a{" * 999 + "\n" + "k=1\n" * 20000 + "}" * 999 + "\n"

def deep_long_groups():
    return ("g" * 1000 + "{") * 999 + "\nk=1\n" + "}" * 999 + "\n"

def is_profile(path):
    return "profiles-levelpack" in path

def with_groups(shape):
    def form(path, data):
        plain = (unscramble(data) if is_profile(path) else data) or b""
        text = plain + shape().encode()
        write(path, scramble(text) if is_profile(path) else text)
    return form

def gigabyte(path, data):
    with open(path, "wb") as f:
        f.write(data[:64])
        f.truncate(1 << 30)

def proc_link(path, data):
    os.symlink("/proc/self/pagemap", path)

SHAPES = [("one group, 100,000-letter name, 10,000 keys", with_groups(long_name_groups)),
          ("999 nested groups, 20,000 keys", with_groups(deep_groups)),
          ("999 nested groups, 1,000-letter names", with_groups(deep_long_groups))]
UNBOUNDED = [("1 GB", gigabyte), ("link to /proc/self/pagemap", proc_link)]
# As custom levels the shapes are well-formed levels (of no board): played like any.
CUSTOM_SHAPES = [(name, lambda path, data, shape=shape: write(path, shape().encode()))
                 for name, shape in [(SHAPES[0][0], long_name_groups), (SHAPES[1][0], deep_groups),
                                     (SHAPES[2][0], deep_long_groups)]]
CUSTOM_FORMS += CUSTOM_SHAPES + UNBOUNDED


class ShapeTarget(Target):
    """A player file given deep groups or long names, or one past every bound."""

    def run_case(self, game, template_home, case, root):
        os.makedirs(root)
        home = os.path.join(root, "home")
        shutil.copytree(template_home, home, symlinks=True)
        path = os.path.join(home, self.path)
        original = read(path)
        os.remove(path)
        case.form[1](path, original)
        folder = os.path.dirname(path)
        before = set(os.listdir(folder))
        size = os.lstat(path).st_size
        run = game.run(root, home, game.game_dir, SCRIPT)
        problems = play_problems(run)
        if case.form in UNBOUNDED:
            aside = [n for n in sorted(os.listdir(folder)) if n not in before
                     and n.startswith(os.path.basename(path) + ".bad")
                     and os.lstat(os.path.join(folder, n)).st_size == size]
            what = "kept aside as " + aside[0] if aside else "NOT kept aside"
            if not aside:
                problems.append("not kept aside")
        else:
            now = os.lstat(path).st_size if kind_of(path) == "file" else 0
            what = "read; now %d bytes (was %d)" % (now, size)
            if now > 2 * size + (64 << 10):
                problems.append("the saved file grew from %d to %d bytes" % (size, now))
        case.outcome = ("plays on" if not problems else "; ".join(problems)) + "; " + what
        return settle(case, problems, run)


def shape_cases(only):
    return [Case("player", ShapeTarget(label, "player", path), form)
            for label, path in PLAYER_FILES for form in SHAPES + UNBOUNDED
            if only in label + " " + form[0]]

# ---- End of the block of deep groups, long names and unbounded files ---------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    parser.add_argument("--cpu-limit", type=float, default=120.0,
                        help="processor seconds after which a run is taken for hung")
    parser.add_argument("--stall", type=float, default=120.0,
                        help="seconds without processor time after which a run is taken for hung")
    parser.add_argument("--table")
    parser.add_argument("--only", default="")
    parser.add_argument("--keep")
    parser.add_argument("--sparse", type=int, default=0,
                        help="draw the pixels of only every N-th frame (and of the shots)")
    args = parser.parse_args()
    game = Game(args.runner, args.game, args.cpu_limit, args.stall, args.keep, args.sparse)
    root = args.keep or tempfile.mkdtemp(prefix="mirethorn-matrix-")
    os.makedirs(root, exist_ok=True)
    try:
        # A home as a first game leaves it: options, hiscores and a profile.
        base = os.path.join(root, "base")
        os.makedirs(base)
        template = os.path.join(base, "home")
        os.makedirs(template)
        run = game.run(base, template, game.game_dir, SCRIPT)
        missing = [p for _, p in PLAYER_FILES if kind_of(os.path.join(template, p)) != "file"]
        if run.code != 0 or not run.reached or sanitizer_report(run.text()) or missing:
            print("the undamaged game did not play: %s, reached the end %s, missing %s\n%s%s"
                  % (status_text(run.code), run.reached, missing, run.out[-2000:], run.err[-2000:]))
            return 1
        targets = [Target(label, "player", path) for label, path in PLAYER_FILES]
        targets += [Target(label, "data", name) for label, name in ARCHIVES]
        cases = [Case(t.kind, t, form) for t in targets for form in FORMS
                 if args.only in t.label + " " + form[0]]
        cases += limit_and_custom_cases(args.only)
        cases += unplayable_cases(args.only)
        cases += shape_cases(args.only)
        cases += [Case(kind, Target(label, kind, path), form) for label, kind, path, form in HUGE_CASES
                  if args.only in label + " " + form[0]]
        cases += [Case(kind, Target(label, kind, path), form)
                  for label, kind, path, form in PLAYER_MEDIA_CASES if args.only in label + " " + form[0]]
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(getattr(c.target, "run_case", run_case), game, template, c,
                                   os.path.join(root, "case%02d" % k))
                       for k, c in enumerate(cases)]
            for f in futures:
                f.result()
        text = table(cases)
        print(text)
        if args.table:
            write(args.table, (text + "\n").encode())
        faults = [c for c in cases if not c.ok]
        print("%d passed, %d failed" % (len(cases) - len(faults), len(faults)))
        return 1 if faults else 0
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
