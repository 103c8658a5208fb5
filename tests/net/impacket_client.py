#!/usr/bin/env python3
"""Calls a running kavendo-server as a standard DCE/RPC client would, with impacket: bind over
ncacn_ip_tcp, look a film up, read the settings (a fragmented answer) and an unknown operation.
Exits 77 (skipped) when impacket is not installed."""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

try:
    from impacket.dcerpc.v5 import transport
    from impacket.dcerpc.v5.ndr import NDRCALL, NDRSTRUCT, NDRHYPER, NDRUniFixedArray
    from impacket.dcerpc.v5.rpcrt import DCERPCException
    from impacket.uuid import uuidtup_to_bin
except ImportError:
    print("impacket is not installed: skipped")
    sys.exit(77)


class CHAR30(NDRUniFixedArray):
    def getDataLen(self, data, offset=0):
        return 30


class FILMKEY(NDRSTRUCT):
    structure = (("number", NDRHYPER), ("text", CHAR30))


class FilmLookup(NDRCALL):
    opnum = 0
    structure = (("key", FILMKEY),)


def film(number, title):
    rec = bytearray(260)
    struct.pack_into("<q", rec, 0, number)
    rec[8:8 + len(title)] = title
    rec[99:102] = b"VHS"
    struct.pack_into("<i", rec, 169, 1)
    return bytes(rec)


def member(number, last):
    rec = bytearray(1454)
    struct.pack_into("<q", rec, 0, number)
    rec[22:22 + len(last)] = last
    return bytes(rec)


def main():
    server = sys.argv[1]
    data = tempfile.mkdtemp(prefix="kv-impacket-")
    with open(os.path.join(data, "film.dat"), "wb") as f:
        f.write(film(1, b"ALIEN") + film(2, b"STAR WARS"))
    with open(os.path.join(data, "member.dat"), "wb") as f:
        f.write(member(100, b"SMITH"))
    with open(os.path.join(data, "mans.dat"), "wb") as f:
        f.write(bytes(66))
    with open(os.path.join(data, "kv.cfg"), "wb") as f:
        f.write(bytes(9326))

    proc = subprocess.Popen([server, "--data", data, "--tcp-port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        bindings = os.path.join(data, "Autohandle_rpct")
        for _ in range(200):
            if os.path.exists(bindings) or proc.poll() is not None:
                break
            time.sleep(0.05)
        lines = open(bindings).read().split()
        tcp = [b for b in lines if b.startswith("ncacn_ip_tcp:")][0]
        port = int(tcp[tcp.index("[") + 1:-1])

        rpc = transport.DCERPCTransportFactory("ncacn_ip_tcp:127.0.0.1[%d]" % port)
        dce = rpc.get_dce_rpc()
        dce.connect()
        dce.bind(uuidtup_to_bin(("d143de7a-8151-492a-88f0-7e509c7ebb66", "1.0")))

        request = FilmLookup()
        request["key"]["number"] = 0
        request["key"]["text"] = b"2".ljust(30, b"\0")
        assert len(request.getData()) == 38, len(request.getData())
        dce.call(0, request)
        answer = dce.recv()
        assert len(answer) == 264, len(answer)
        assert struct.unpack_from("<q", answer, 0)[0] == 2
        assert answer[8:17] == b"STAR WARS", answer[8:48]
        assert struct.unpack_from("<i", answer, 172)[0] == 1  # chargeBand after its gap

        dce.call(2, b"")
        settings = dce.recv()
        assert len(settings) == 9808, len(settings)

        try:
            dce.call(9, b"")
            dce.recv()
            raise AssertionError("operation 9 answered")
        except DCERPCException as e:
            # impacket names the status: nca_s_op_rng_error is 0x1c010002.
            assert "nca_s_op_rng_error" in str(e), str(e)
        dce.disconnect()
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            output = proc.communicate(timeout=20)[0]
        except subprocess.TimeoutExpired:
            proc.kill()
            output = proc.communicate()[0]
        sys.stdout.write(output.decode(errors="replace"))
    assert proc.returncode == 0, proc.returncode
    log = open(os.path.join(data, "bun4.dat"), "rb").read()
    assert b"Switched on." in log and b"Switched off." in log, log
    assert not os.path.exists(os.path.join(data, "rpct"))
    print("impacket client: ok")


if __name__ == "__main__":
    main()
