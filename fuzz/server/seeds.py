#!/usr/bin/env python3
"""Writes the seed scripts of fuzz_server into corpus/ (run it after changing how ServerFuzzer.cpp reads).

Each seed walks the server into a state random bytes rarely reach: full rooms with objects, buffered and
sealed calls replayed to joiners, master switches, kicks, floods, handshake timeouts, batched passes.
The byte layout follows the reads in ServerFuzzer.cpp and ScriptInput.cpp, in order.
"""
import pathlib
import struct

QUEUE, OTHER_CHANNEL = 0x80, 0x40
CONNECT, CONNECT_HELLO, HANGUP, STALE, ADVANCE, FLOOD, RAW, MUTATED, REQUEST = range(9)
(HELLO, JOIN_LOBBY, JOIN_RANDOM, CREATE, JOIN, LEAVE, KICK, ROOM_PROPS, PLAYER_PROPS, FLAGS, RPC, SEALED,
 INSTANTIATE, DESTROY, STATE, TIME, LOAD_LEVEL) = range(17)
ALL, OTHERS, VIA_SERVER, BUFFERED = range(4)
NAMES = ["", "a", "b", "c", "room-1", "room-2", "Ann", "Bo"]
KEYS = ["a", "b", "c", "hp", "map", "mode", "score", "team"]
STEPS = [0.001, 0.01, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.5, 30.0]


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def name(n):
    return bytes([NAMES.index(n)])


def key(k):
    return bytes([KEYS.index(k)])


def int_value(v):
    return bytes([3]) + u32(v)


def string_value(pool_name):
    return bytes([5, 1, NAMES.index(pool_name)])


def props(**entries):
    out = bytes([len(entries)])
    for k, v in entries.items():
        out += key(k) + int_value(v)
    return out


def values(*ints):
    return bytes([len(ints)]) + b"".join(int_value(i) for i in ints)


def op(code, slot, rest=b"", flags=0):
    return bytes([code | flags, slot]) + rest


def request(slot, kind, rest=b"", flags=0):
    return op(REQUEST, slot, bytes([kind]) + rest, flags)


def hello(slot, version=0, nick="Ann"):
    return op(CONNECT_HELLO, slot, bytes([version]) + name(nick))


def key_entries(entries):
    """Write-rule entries: a pool key, that key with a trailing '*', or "*" alone."""
    out = bytes([len(entries)])
    for entry in entries:
        if entry == "*":
            out += b"\x03"
        elif entry.endswith("*"):
            out += b"\x02" + key(entry[:-1])
        else:
            out += b"\x00" + key(entry)
    return out


def create(slot, room, max_players=0, cleanup=False, hidden=False, room_props=b"\x00", lobby_keys=(),
           master_only=None, self_only=None, flags=0):
    rules = master_only is not None or self_only is not None
    room_flags = (1 if hidden else 0) | (4 if cleanup else 0) | (8 if rules else 0)
    written_rules = key_entries(master_only or ()) + key_entries(self_only or ()) if rules else b""
    return request(slot, CREATE, name(room) + bytes([0, max_players, room_flags]) + room_props +
                   bytes([len(lobby_keys)]) + b"".join(key(k) for k in lobby_keys) + written_rules + name("Ann") +
                   b"\x00", flags)


def join(slot, room, nick="Bo", flags=0):
    return request(slot, JOIN, name(room) + name(nick) + b"\x00", flags)


def advance(seconds):
    return op(ADVANCE, 0, bytes([STEPS.index(seconds)]))


def view_scene(n):
    return bytes([0, n])  # scene view 1 + n


def view_object(i):
    return bytes([2, i])  # the i-th object the client knows


def view_own(n):
    return bytes([5, n])  # actor * 100000 + n


def rpc(slot, view, target, method="Ann", args=b"\x00", flags=0):
    return request(slot, RPC, view + bytes([target]) + name(method) + args, flags)


def sealed(slot, view, target, mode=0, method="Ann", args=b"\x00"):
    # mode 2 (tampered) reads where to flip and by what; mode 4 (not a call) the byte it appends
    extra = {2: b"\x05\x00\x07", 4: b"\x00"}.get(mode, b"")
    return request(slot, SEALED, view + bytes([target]) + name(method) + args + bytes([mode]) + extra)


def instantiate(slot, n, room_owned=False, data=b"\x00", flags=0):
    # own range id n + 1, template "Ann", no position or rotation
    return request(slot, INSTANTIATE, bytes([0, n]) + name("Ann") + b"\x00\x00" + data + bytes([int(room_owned)]),
                   flags)


def state(slot, view, data=b"\x00", flags=0):
    return request(slot, STATE, view + b"\x00" + data, flags)


def actor_pick(index):
    return bytes([index])


def big_strings(count, shorter_by=0):
    """A string[] of `count` strings of 4096 - 1000 * shorter_by bytes."""
    return bytes([14, count - 1, shorter_by])


def big_props(k, count):
    return bytes([1]) + key(k) + big_strings(count)


def big_args(count, tail):
    """Two arguments: a string[] of `count` long strings and a string of `tail` bytes (to size a message)."""
    return bytes([2]) + big_strings(count) + bytes([13]) + struct.pack("<H", tail) + b"\x00"


SEEDS = {
    "room_life": [
        hello(0), create(0, "a", room_props=props(hp=3, map=1), lobby_keys=["map"]),
        hello(1, nick="Bo"), request(1, JOIN_LOBBY), join(1, "a"),
        hello(2, nick="Bo"), request(2, JOIN_RANDOM, b"\x00\x00\x00" + name("Bo") + b"\x00"),
        instantiate(0, 1), instantiate(1, 2), rpc(0, view_object(0), BUFFERED, args=values(7)),
        rpc(1, view_scene(4), VIA_SERVER), rpc(2, view_scene(4), OTHERS), rpc(1, view_object(1), ALL),
        request(0, ROOM_PROPS, props(hp=2, score=9)), request(1, PLAYER_PROPS, actor_pick(0) + props(team=1)),
        state(0, view_object(0), values(1, 2)), state(1, view_object(0), values(3)),
        hello(3, nick="Bo"), join(3, "a", nick="Ann"),
        request(0, LOAD_LEVEL, name("c")), request(0, FLAGS, b"\x02"),
        request(0, KICK, actor_pick(1)), request(0, LEAVE), advance(0.5),
        request(1, DESTROY, view_object(0)), request(2, TIME, b"\x00"), request(3, LEAVE),
        request(0, JOIN_LOBBY), advance(0.25),
    ],
    "sealed_calls": [
        hello(0), create(0, "b"), hello(1, nick="Bo"), join(1, "b"), instantiate(0, 3),
        sealed(0, view_scene(1), ALL, args=values(5)), sealed(1, view_object(0), BUFFERED, args=values(6)),
        sealed(0, view_scene(2), VIA_SERVER), sealed(1, view_scene(2), OTHERS, mode=2),
        sealed(0, view_scene(2), ALL, mode=1), sealed(0, view_scene(2), ALL, mode=4),
        hello(2), join(2, "b"), sealed(2, view_object(0), BUFFERED), hello(3), join(3, "b"),
    ],
    "flood": [
        hello(0), create(0, "a"), hello(1, nick="Bo"), join(1, "a"), hello(2), create(2, "b"),
        rpc(0, view_scene(1), OTHERS), op(FLOOD, 0, b"\xff"), rpc(2, view_scene(1), OTHERS),
        advance(1.0), op(FLOOD, 1, b"\x10"), advance(5.0), request(1, ROOM_PROPS, props(a=1)),
    ],
    "timeouts_and_versions": [
        op(CONNECT, 0), op(CONNECT, 1), hello(2, version=1), create(2, "a"), hello(3), create(3, "a"),
        advance(5.0), op(CONNECT, 4), advance(10.5), op(STALE, 0, b"\x00\x00"), op(STALE, 0, b"\x01\x01"),
        hello(0, version=1), join(0, "a"), op(HANGUP, 2, b"\x01"), op(STALE, 0, b"\x02\x00"),
        op(RAW, 3, b"\x01\x04\x0b\x00\x00\x00"), op(MUTATED, 3, bytes([TIME, 0, 1, 0, 1])), advance(30.0),
    ],
    "batched_pass": [
        hello(0), create(0, "a", max_players=2), hello(1, nick="Bo"), hello(2), hello(3),
        join(1, "a", flags=QUEUE), join(2, "a", flags=QUEUE), request(0, LEAVE, flags=QUEUE),
        create(3, "a", flags=QUEUE), join(2, "a"),
        instantiate(1, 4, room_owned=True, flags=QUEUE), instantiate(2, 4, flags=QUEUE), request(3, LEAVE),
        state(1, view_scene(0), values(1), flags=QUEUE), state(2, view_object(0), values(2), flags=QUEUE),
        state(1, view_scene(0), flags=OTHER_CHANNEL), rpc(2, view_scene(0), VIA_SERVER, flags=OTHER_CHANNEL),
    ],
    "large_values": [
        hello(0), create(0, "a", room_props=big_props("a", 6), lobby_keys=["a"]),
        hello(1), create(1, "b", room_props=big_props("a", 6), lobby_keys=["a"]), hello(2), request(2, JOIN_LOBBY),
        join(2, "a"), request(2, PLAYER_PROPS, actor_pick(6) + big_props("b", 4)),
        rpc(0, view_scene(0), BUFFERED, args=big_args(14, 100)), op(FLOOD, 0, b"\x02"), hello(3), join(3, "a"),
        request(0, STATE, view_scene(0) + b"\x00" + big_args(14, 3000)), instantiate(2, 1, data=big_args(14, 3000)),
    ],
    "write_rules": [
        hello(0), create(0, "a", room_props=props(hp=3), master_only=["map", "mode*"], self_only=["score"]),
        hello(1, nick="Bo"), join(1, "a"), hello(2, nick="Bo"), join(2, "a"),
        request(1, ROOM_PROPS, props(map=2)), request(1, ROOM_PROPS, props(hp=2)),
        request(0, ROOM_PROPS, props(map=1, mode=4)),
        request(1, PLAYER_PROPS, actor_pick(0) + props(score=1)), request(1, PLAYER_PROPS, actor_pick(6) + props(score=0)),
        request(0, PLAYER_PROPS, actor_pick(1) + props(team=2)), request(0, LEAVE),
        request(1, ROOM_PROPS, props(mode=3)), request(2, ROOM_PROPS, props(mode=1)),
        hello(3), create(3, "b", master_only=["*"]), hello(4), join(4, "b"), request(4, ROOM_PROPS, props(a=1)),
    ],
    "cleanup_room": [
        hello(0), create(0, "c", cleanup=True, max_players=3), hello(1, nick="Bo"), join(1, "c"),
        instantiate(1, 1), instantiate(1, 2), rpc(1, view_object(1), BUFFERED), instantiate(0, 9, room_owned=True),
        request(1, LEAVE), hello(2), join(2, "c"), request(0, LEAVE), request(2, DESTROY, view_object(0)),
        request(2, PLAYER_PROPS, actor_pick(6) + props(hp=1, c=2)),
    ],
}

if __name__ == "__main__":
    corpus = pathlib.Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    for seed, ops in SEEDS.items():
        (corpus / seed).write_bytes(b"".join(ops))
