#!/usr/bin/env python3
"""A mail server for the e-mailed report's tests, on a free loopback port.

    smtp_server.py MODE RECORD_FILE

Prints "PORT <n>" once it listens and serves one connection, then ends. Modes:
  accept   Debian's aiosmtpd behind a recorder that keeps every byte the client sent
  refuse   the same, with RCPT TO refused (550)
  close    greets ("220") and closes the connection
The record file gets the client's bytes exactly as they arrived.
"""
import socket
import sys
import threading


def listen():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(1)
    return s


def relay(client, upstream_port, record):
    upstream = socket.create_connection(("127.0.0.1", upstream_port))
    received = bytearray()

    def back():
        try:
            while True:
                data = upstream.recv(4096)
                if not data:
                    break
                client.sendall(data)
        except OSError:
            pass
        try:
            client.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    t = threading.Thread(target=back)
    t.start()
    try:
        while True:
            data = client.recv(4096)
            if not data:
                break
            received += data
            upstream.sendall(data)
    except OSError:
        pass
    try:
        upstream.shutdown(socket.SHUT_WR)
    except OSError:
        pass
    t.join(timeout=10)
    with open(record, "wb") as f:
        f.write(bytes(received))


def main():
    mode, record = sys.argv[1], sys.argv[2]
    front = listen()
    if mode == "close":
        print("PORT", front.getsockname()[1], flush=True)
        conn, _ = front.accept()
        conn.sendall(b"220 kavendo-test ESMTP\r\n")
        conn.close()
        open(record, "wb").close()
        return 0

    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import SMTP

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if mode == "refuse":
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            return "250 Message accepted for delivery"

    probe = listen()
    upstream_port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Handler(), hostname="127.0.0.1", port=upstream_port,
                            server_hostname="kavendo-test")
    controller.start()
    try:
        print("PORT", front.getsockname()[1], flush=True)
        conn, _ = front.accept()
        relay(conn, upstream_port, record)
        conn.close()
    finally:
        controller.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
