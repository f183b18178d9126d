#!/usr/bin/env python3
"""door_load.py ARBLEX-DOOR CALLERS [CPUS]: scripted telnet callers on loopback.

Starts arblex-door on 127.0.0.1 at a free port (under `taskset -c CPUS` when
given, so that every node shares those cores), then CALLERS callers at once,
each: connect, answer the question, open the third article, scroll 50 lines
and a page, go back, leave. Prints one line of figures. Bounded: every caller
gives up after 180 s, the run after 300 s, and the server and its nodes are
ended on every way out.
"""
import asyncio, os, re, signal, statistics, subprocess, sys, threading, time

IAC, DO, WILL, SB, SE = 255, 253, 251, 250, 240
TTYPE, NAWS = 24, 31
CALLER_LIMIT, RUN_LIMIT = 180, 300


class Caller:
    def __init__(self):
        self.received = 0
        self.tail = b""
        self.arrived = asyncio.Event()
        self.closed = False
        self.latencies = []
        self.asked = False

    async def run(self, port, barrier):
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        self.writer = writer
        pump = asyncio.create_task(self.pump(reader))
        try:
            await self.until(b"handle it?")
            self.asked = True
            await barrier.wait()  # every caller connected and asked
            self.started = time.monotonic()
            writer.write(b"n")
            await self.until(b"How we actually score ansis")
            await self.quiet()
            for key in (b"\x1b[B", b"\x1b[B"):
                await self.key(key)
            await self.key(b"\r")
            await self.quiet()
            for _ in range(50):
                await self.key(b"\x1b[B")
            await self.key(b"\x1b[6~")
            await self.key(b"\x1b")  # back at the menu
            await self.quiet()
            writer.write(b"\x1b")  # leave: the closing screen, then the end
            await asyncio.wait_for(pump, 60)
            self.seconds = time.monotonic() - self.started
            return True
        except (asyncio.TimeoutError, ConnectionError):
            return False
        finally:
            pump.cancel()
            writer.close()

    async def pump(self, reader):
        while True:
            data = await reader.read(65536)
            if not data:
                self.closed = True
                self.arrived.set()
                return
            self.received += len(data)
            self.answer(data)
            self.tail = (self.tail + data)[-8192:]
            self.arrived.set()

    def answer(self, data):
        w = self.writer
        if bytes([IAC, DO, TTYPE]) in data:
            w.write(bytes([IAC, WILL, TTYPE]))
        if bytes([IAC, DO, NAWS]) in data:
            w.write(bytes([IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))
        if bytes([IAC, SB, TTYPE, 1, IAC, SE]) in data:
            w.write(bytes([IAC, SB, TTYPE, 0]) + b"ANSI" + bytes([IAC, SE]))
        reports = data.count(b"\x1b[6n")
        if reports:
            w.write(b"\x1b[1;1R" * reports)

    async def wait_bytes(self, timeout):
        self.arrived.clear()
        await asyncio.wait_for(self.arrived.wait(), timeout)
        if self.closed:
            raise ConnectionError("closed")

    async def until(self, text, timeout=60):
        deadline = time.monotonic() + timeout
        while text not in self.tail:
            await self.wait_bytes(max(0.01, deadline - time.monotonic()))
        self.tail = b""

    async def quiet(self, pause=0.3):
        while True:
            try:
                await self.wait_bytes(pause)
            except asyncio.TimeoutError:
                return

    # A key, then the time to the first byte of the frame it brings.
    async def key(self, key):
        self.arrived.clear()
        sent = time.monotonic()
        self.writer.write(key)
        await asyncio.wait_for(self.arrived.wait(), 10)
        if self.closed:
            raise ConnectionError("closed")
        self.latencies.append(time.monotonic() - sent)


def memory(pid):
    """PSS and private kB of a process, from smaps_rollup."""
    figures = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if rest.strip().endswith("kB"):
                    figures[name] = int(rest.split()[0])
    except OSError:
        return None
    return figures.get("Pss", 0), figures.get("Private_Clean", 0) + figures.get("Private_Dirty", 0)


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def cpu_seconds(pid, own=True, waited=True):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    if own:
        total += int(fields[11]) + int(fields[12])
    if waited:
        total += int(fields[13]) + int(fields[14])
    return total / ticks


async def sample_memory(server, samples, stop):
    while not stop.is_set():
        nodes = children(server.pid)
        figures = [m for m in (memory(p) for p in nodes) if m]
        if figures:
            samples.append(figures)
        try:
            await asyncio.wait_for(stop.wait(), 1.0)
        except asyncio.TimeoutError:
            pass


async def main(door, count, cpus):
    command = [door, "--listen", "127.0.0.1:0", "--nodes", str(count + 8)]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    server = subprocess.Popen(command, stderr=subprocess.PIPE, env=env, start_new_session=True)
    try:
        port = int(re.search(rb"listening on 127\.0\.0\.1:(\d+)", server.stderr.readline()).group(1))
        # The log is read all along: a server whose log is not read stops at a full pipe.
        log = []
        threading.Thread(target=lambda: log.extend(server.stderr), daemon=True).start()
        barrier = asyncio.Barrier(count)
        callers = [Caller() for _ in range(count)]
        stop = asyncio.Event()
        samples = []
        sampler = asyncio.create_task(sample_memory(server, samples, stop))
        results = await asyncio.wait_for(
            asyncio.gather(*(asyncio.wait_for(c.run(port, barrier), CALLER_LIMIT) for c in callers),
                           return_exceptions=True), RUN_LIMIT)
        stop.set()
        await sampler
        # The nodes are reaped before the server's children's time is read.
        deadline = time.monotonic() + 30
        while children(server.pid) and time.monotonic() < deadline:
            await asyncio.sleep(0.1)
        cpu = cpu_seconds(server.pid)
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        try:
            server.wait(30)
        except subprocess.TimeoutExpired:
            os.killpg(server.pid, signal.SIGKILL)
            server.wait()
    done = [c for c, r in zip(callers, results) if r is True]
    latencies = sorted(l for c in done for l in c.latencies)
    caller_minutes = sum(c.seconds for c in done) / 60
    # The sample with the most nodes, each node's figure at that moment.
    busiest = max(samples, key=len) if samples else []
    pss = statistics.median(p for p, _ in busiest) if busiest else 0
    private = max(q for _, q in busiest) if busiest else 0
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))] if latencies else 0
    print(f"door load: {count} callers{' on cores ' + cpus if cpus else ''}: "
          f"{len(done)} completed, {count - len(done)} lost; "
          f"key to frame median {statistics.median(latencies) * 1000 if latencies else 0:.1f} ms, "
          f"p99 {p99 * 1000:.1f} ms ({len(latencies)} keys); "
          f"PSS per node median {pss / 1024:.2f} MB, private at most {private / 1024:.2f} MB "
          f"({len(busiest)} nodes sampled); "
          f"CPU {cpu / caller_minutes if caller_minutes else 0:.2f} s per caller-minute; "
          f"{statistics.mean(c.received for c in done) if done else 0:.0f} bytes per call")
    ends = {}
    for line in log:
        found = re.search(rb'"([^"]*)"', line)
        if found:
            ends[found.group(1).decode()] = ends.get(found.group(1).decode(), 0) + 1
    if len(done) != count:
        asked = sum(c.asked for c in callers)
        print(f"door load: {asked} callers were asked the question; "
              f"how the calls ended, from the server's log: {ends}")
    return 0 if len(done) == count else 1


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(asyncio.run(main(sys.argv[1], int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else "")))
