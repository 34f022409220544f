#!/usr/bin/env python3
"""Plays a phone camera's side of the pairing exchange on loopback, with its own canonical writer.

It listens on 127.0.0.1, prints "port N", serves one connection and prints what it saw:
"code NNNNNN" and "computer NAME" once the computer's signed request checked out, then "sealed"
after sending the grant. A failed check prints "refused WHY" and ends with exit code 3.
"""
import argparse
import base64
import hashlib
import json
import os
import socket
import struct
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey, Ed25519PublicKey
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def canonical(value):
    """Sorted keys, no white space, raw UTF-8, and every "/" written as "\\/"."""
    text = json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return text.replace("/", "\\/").encode("utf-8")


def b64(data):
    return base64.b64encode(data).decode("ascii")


def raw_public(key):
    return key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def say(line):
    print(line, flush=True)


def read_exactly(conn, count):
    data = b""
    while len(data) < count:
        piece = conn.recv(count - len(data))
        if not piece:
            raise EOFError("closed")
        data += piece
    return data


def receive(conn):
    (length,) = struct.unpack(">I", read_exactly(conn, 4))
    return json.loads(read_exactly(conn, length))


def send(conn, body):
    conn.sendall(struct.pack(">I", len(body)) + body)


def load_identity(path):
    if path and os.path.exists(path):
        with open(path, "rb") as f:
            return Ed25519PrivateKey.from_private_bytes(f.read())
    key = Ed25519PrivateKey.generate()
    if path:
        with open(path, "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                                      serialization.NoEncryption()))
    return key


def refuse(why):
    say("refused " + why)
    sys.exit(3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--label", required=True)
    parser.add_argument("--session", required=True)
    parser.add_argument("--hello-session")
    parser.add_argument("--grant-session")
    parser.add_argument("--name", default="Field Phone")
    parser.add_argument("--identity-file")
    parser.add_argument("--version", type=int, default=2)
    parser.add_argument("--allowed", type=int, default=1)
    parser.add_argument("--remembered", type=int, default=0)
    parser.add_argument("--srt-port", type=int, default=9710)
    parser.add_argument("--secret", default="0123456789ABCDEF0123456789ABCDEF")
    parser.add_argument("--record", help="keep the hello and envelope sent, for a later replay")
    parser.add_argument("--replay", help="send the hello and envelope of a recorded exchange")
    parser.add_argument("--tamper-tag", action="store_true")
    parser.add_argument("--close-after", choices=["commitment", "hello-header"])
    parser.add_argument("--slash-unescaped", action="store_true",
                        help="sign the hello over a writer that leaves '/' unescaped")
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    say("port %d" % listener.getsockname()[1])
    conn, _ = listener.accept()
    listener.close()

    commitment = receive(conn)
    digest = base64.b64decode(commitment["digest"], validate=True)
    if args.close_after == "commitment":
        conn.close()
        return
    identity = load_identity(args.identity_file)
    ephemeral = X25519PrivateKey.generate()
    if args.replay:
        with open(args.replay) as f:
            recorded = json.load(f)
        signed_hello = recorded["hello"]
    else:
        hello = {
            "version": args.version,
            "session": args.hello_session or args.session,
            "name": args.name,
            "identity": b64(raw_public(identity)),
            "ephemeral": b64(raw_public(ephemeral)),
            # All ones in base64 is all "/", which the two writers then spell differently.
            "nonce": b64(b"\xff" * 32 if args.slash_unescaped else os.urandom(32)),
        }
        signed_bytes = canonical(hello)
        if args.slash_unescaped:
            signed_bytes = json.dumps(hello, sort_keys=True, separators=(",", ":"),
                                      ensure_ascii=False).encode("utf-8")
        signed_hello = {"value": hello, "signature": b64(identity.sign(signed_bytes))}
    hello_body = canonical(signed_hello)
    if args.close_after == "hello-header":
        conn.sendall(struct.pack(">I", len(hello_body)))
        conn.close()
        return
    send(conn, hello_body)

    try:
        signed_request = receive(conn)
    except EOFError:
        refuse("closed before the request")
    request = signed_request["value"]
    offer = {key: request[key] for key in ("name", "identity", "ephemeral", "nonce")}
    if hashlib.sha256(canonical(offer)).digest() != digest:
        refuse("commitment")
    if base64.b64decode(request["helloDigest"]) != hashlib.sha256(hello_body).digest():
        refuse("hello digest")
    try:
        Ed25519PublicKey.from_public_bytes(base64.b64decode(request["identity"])).verify(
            base64.b64decode(signed_request["signature"]), canonical(request))
    except InvalidSignature:
        refuse("signature")
    transcript = hashlib.sha256(hello_body + canonical(signed_request)).digest()
    say("code %06d" % (struct.unpack(">I", transcript[:4])[0] % 1000000))
    say("computer " + request["name"])

    grant = {
        "allowed": bool(args.allowed),
        "session": args.grant_session or args.session,
        "port": args.srt_port,
        "secret": args.secret,
        "remembered": bool(args.remembered),
    }
    if args.replay:
        envelope = recorded["envelope"]
    else:
        shared = ephemeral.exchange(X25519PublicKey.from_public_bytes(
            base64.b64decode(request["ephemeral"])))
        key = HKDF(algorithm=hashes.SHA256(), length=32, salt=transcript,
                   info=args.label.encode("ascii")).derive(shared)
        nonce = os.urandom(12)
        sealed = bytearray(nonce + AESGCM(key).encrypt(nonce, canonical(grant), transcript))
        if args.tamper_tag:
            sealed[-1] ^= 0x01
        envelope = {"sealed": b64(bytes(sealed))}
    send(conn, canonical(envelope))
    if args.record:
        with open(args.record, "w") as f:
            json.dump({"hello": signed_hello, "envelope": envelope}, f)
    say("sealed")
    try:
        conn.recv(1)
    except OSError:
        pass
    conn.close()


if __name__ == "__main__":
    main()
