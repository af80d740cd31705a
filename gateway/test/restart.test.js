"use strict";
// A gateway restarted while the broker is away comes up, waits for the broker without ending,
// and catches up from the messages the broker kept.
const { it } = require("node:test");
const assert = require("node:assert/strict");
const { Broker, MOSQUITTO } = require("./support/broker");
const { GatewayProcess } = require("./support/gateway");
const { FakeStation } = require("./support/station");
const { openSession, valueAt, waitForMachine, until, machineNames } = require("./support/client");

it("restarts with the broker away and catches up from the retained messages", { skip: MOSQUITTO ? false : "mosquitto missing" }, async () => {
  const broker = new Broker();
  await broker.start();
  const gateway = new GatewayProcess({ broker: broker.url });
  const station = new FakeStation(broker.url, "w5");
  try {
    await station.connect();
    await station.identity({ manufacturer: "KRM", serialNumber: "55", productInstanceUri: "urn:windrel:machine:KRM:55" });
    await station.state({ coil: "Bobbin", winding: true, cycle: "running", row: 7, coil_count: 3 });
    await station.close();

    await broker.stop();
    await gateway.start();
    await gateway.waitForLine(/broker .* away|ECONNREFUSED/);
    let session = await openSession(gateway.endpoint);
    assert.deepEqual(await machineNames(session), []);
    await session.closeAll();

    await broker.start();
    session = await openSession(gateway.endpoint);
    try {
      await waitForMachine(session, "w5").catch((error) => {
        throw new Error(`${error.message}\n${gateway.lines.join("\n")}`);
      });
      const di = session.di;
      const m = session.machinery;
      await until("the retained state", async () => (await valueAt(session, ["1:w5", "1:Windrel", "1:Row"])) === 7);
      assert.equal(await valueAt(session, ["1:w5", `${di}:Identification`, `${di}:SerialNumber`]), "55");
      assert.equal(await valueAt(session, ["1:w5", "1:Windrel", "1:CoilRunning"]), "Bobbin");
      // The station left without its will, so its retained status still says online.
      const state = await valueAt(session, ["1:w5", `${m}:MachineryBuildingBlocks`, `${m}:MachineryItemState`, "0:CurrentState"]);
      assert.equal(state.text, "Executing");
    } finally {
      await session.closeAll();
    }
  } finally {
    await gateway.dispose();
    await broker.dispose();
  }
});
