#!/usr/bin/env node
"use strict";
// The gateway's figures for the README: from a station's state change on the broker to the
// OPC UA data change at a subscribed client (median and 99th percentile), alone and under 200
// simulated stations that publish their state twice a second and their live values once a
// second; and under that load the gateway's CPU share (of one core) and resident memory.
//
//   node bench/gateway/gateway_bench.js [--stations 200] [--seconds 20] [--samples 200]
//
// Runs Debian's mosquitto and the gateway on free loopback ports, as the tests do.
const fs = require("fs");
const path = require("path");
const gatewayDir = path.join(__dirname, "..", "..", "gateway");
const { Broker } = require(path.join(gatewayDir, "test/support/broker"));
const { GatewayProcess } = require(path.join(gatewayDir, "test/support/gateway"));
const { FakeStation } = require(path.join(gatewayDir, "test/support/station"));
const { opcua, openSession, nodeAt, waitForMachine } = require(path.join(gatewayDir, "test/support/client"));
const mqtt = require(path.join(gatewayDir, "node_modules/mqtt"));

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
}
const STATIONS = option("stations", 200);
const SECONDS = option("seconds", 20);
const SAMPLES = option("samples", 200);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

// CPU seconds (user + system) and resident kB of a process, from /proc.
function usage(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(fields[11]) + Number(fields[12]);
  const rss = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
  return { cpu: ticks / 100, rssKb: rss };
}

// State changes of one station, each timed from its publish to the client's data change.
async function latencies(session, station, count) {
  const row = await nodeAt(session, ["1:bench", "1:Windrel", "1:Row"]);
  const subscription = await session.createSubscription2({
    requestedPublishingInterval: 10,
    publishingEnabled: true,
    requestedMaxKeepAliveCount: 100,
  });
  const waiting = new Map();
  const item = await subscription.monitor(
    { nodeId: row, attributeId: opcua.AttributeIds.Value },
    { samplingInterval: 0, queueSize: 1000 },
    opcua.TimestampsToReturn.Neither,
  );
  item.on("changed", (value) => {
    const done = waiting.get(value.value.value);
    if (done) done(performance.now());
  });
  await sleep(300);
  const results = [];
  for (let n = 1; n <= count; n++) {
    const value = 100000 + n + Math.floor(Math.random() * 1000) * 1000;
    const arrived = new Promise((resolve) => waiting.set(value, resolve));
    const sent = performance.now();
    await station.state({ row: value, cycle: "running", winding: true });
    const at = await Promise.race([arrived, sleep(5000).then(() => null)]);
    waiting.delete(value);
    if (at !== null) results.push(at - sent);
    await sleep(20);
  }
  await subscription.terminate();
  return results.sort((a, b) => a - b);
}

// `count` stations on one connection each, as a fleet would be: state twice a second, live
// values once a second, spread over the second.
async function fleet(url, count) {
  const clients = [];
  for (let i = 0; i < count; i++) {
    const id = `load-${String(i).padStart(3, "0")}`;
    const client = mqtt.connect(url, {
      clientId: `windrel-${id}`,
      will: { topic: `windrel/${id}/status`, payload: "offline", qos: 1, retain: true },
    });
    await new Promise((resolve) => client.once("connect", resolve));
    client.publish(`windrel/${id}/status`, "online", { qos: 1, retain: true });
    let row = 0;
    const state = () =>
      client.publish(
        `windrel/${id}/state`,
        JSON.stringify({ station: id, time: new Date().toISOString(), coil: "Solenoid", winding: true, row: ++row,
          mode: "auto", cycle: "running", drive_link: "connected", drive_link_ok: true, coil_count: 1, total_count: 9 }),
        { qos: 1, retain: true },
      );
    const live = () =>
      client.publish(
        `windrel/${id}/live`,
        JSON.stringify({ station: id, time: new Date().toISOString(), spindle_speed: 1200 + (row % 50), spindle_position: row,
          layer: 3, traverse_position: 1.25 + (row % 10) / 100, traverse_speed: 4.5, current_row: row }),
        { qos: 0 },
      );
    const offset = (i * 1000) / count;
    client.timers = [
      setTimeout(() => client.timers.push(setInterval(state, 500)), offset),
      setTimeout(() => client.timers.push(setInterval(live, 1000)), offset),
    ];
    clients.push(client);
  }
  return {
    stop: async () => {
      for (const client of clients) {
        for (const timer of client.timers) clearTimeout(timer), clearInterval(timer);
        await client.endAsync();
      }
    },
  };
}

function row(name, sorted) {
  return `| ${name} | ${sorted.length} | ${percentile(sorted, 50).toFixed(1)} ms | ${percentile(sorted, 99).toFixed(1)} ms |`;
}

async function main() {
  const broker = new Broker();
  await broker.start();
  const gateway = new GatewayProcess({ broker: broker.url });
  await gateway.start();
  const station = new FakeStation(broker.url, "bench");
  await station.connect();
  await station.state({});
  const session = await openSession(gateway.endpoint);
  try {
    await waitForMachine(session, "bench");
    const idle = await latencies(session, station, SAMPLES);
    const idleUsage = usage(gateway.process.pid);

    const load = await fleet(broker.url, STATIONS);
    await sleep(3000); // every station seen, its machine made
    const before = usage(gateway.process.pid);
    const started = performance.now();
    await sleep(SECONDS * 1000);
    const after = usage(gateway.process.pid);
    const share = (after.cpu - before.cpu) / ((performance.now() - started) / 1000);
    const loaded = await latencies(session, station, SAMPLES);
    const end = usage(gateway.process.pid);
    await load.stop();

    console.log(`| Case | Changes | Median | 99th percentile |`);
    console.log(`|---|---|---|---|`);
    console.log(row("one station, gateway otherwise idle", idle));
    console.log(row(`beside ${STATIONS} stations (state 2/s, live 1/s each)`, loaded));
    console.log("");
    console.log(`Gateway with ${STATIONS + 1} machines: CPU ${(share * 100).toFixed(1)} % of one core over ${SECONDS} s; ` +
      `resident memory ${(after.rssKb / 1024).toFixed(0)} MiB (${(end.rssKb / 1024).toFixed(0)} MiB after the loaded ` +
      `latency run; ${(idleUsage.rssKb / 1024).toFixed(0)} MiB with one machine)`);
    console.log(`node ${process.version}, ${require("os").cpus().length} cores (${require("os").cpus()[0].model}), load average ${require("os").loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  } finally {
    await session.closeAll().catch(() => {});
    await station.close().catch(() => {});
    await gateway.dispose();
    await broker.dispose();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
