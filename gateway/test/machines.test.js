"use strict";
// Stations on a real mosquitto, seen by a real OPC UA client through the gateway: machines
// appear with their Identification, follow the stations' states, raise the coil records'
// events, and refuse every write.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { Broker, MOSQUITTO } = require("./support/broker");
const { GatewayProcess } = require("./support/gateway");
const { FakeStation } = require("./support/station");
const { opcua, openSession, nodeAt, machineNames, valueAt, waitForMachine, until } = require("./support/client");

const skip = MOSQUITTO ? false : "Debian's mosquitto is not installed";

describe("the gateway over stations on the broker", { skip }, () => {
  let broker;
  let gateway;
  let session;
  const stations = [];

  before(async () => {
    broker = new Broker();
    await broker.start();
    gateway = new GatewayProcess({ broker: broker.url });
    await gateway.start();
    session = await openSession(gateway.endpoint);
  });

  after(async () => {
    for (const station of stations) await station.close().catch(() => {});
    await session?.closeAll().catch(() => {});
    await gateway?.dispose();
    await broker?.dispose();
  });

  async function station(id) {
    const s = new FakeStation(broker.url, id);
    stations.push(s);
    await s.connect();
    return s;
  }

  it("makes one machine per station with its Identification, and a second for a second id", async () => {
    const w7 = await station("w7");
    await w7.identity({
      manufacturer: "KRM Coil Systems",
      serialNumber: "SN-1001",
      model: "Windrel W2",
      yearOfConstruction: 2024,
      location: "Hall 3",
      softwareRevision: "0.1",
      productInstanceUri: "urn:windrel:machine:KRM:SN-1001",
    });
    await waitForMachine(session, "w7");
    const di = session.di;
    const machinery = session.machinery;
    await until("the identity", async () => (await valueAt(session, ["1:w7", `${di}:Identification`, `${di}:SerialNumber`])) === "SN-1001");
    const read = (name, ns = di) => valueAt(session, ["1:w7", `${di}:Identification`, `${ns}:${name}`]);
    assert.equal((await read("Manufacturer")).text, "KRM Coil Systems");
    assert.equal(await read("ProductInstanceUri"), "urn:windrel:machine:KRM:SN-1001");
    assert.equal((await read("Model")).text, "Windrel W2");
    assert.equal(await read("YearOfConstruction", machinery), 2024);
    assert.equal(await read("Location", machinery), "Hall 3");
    assert.equal(await read("AssetId"), "w7");

    // A station that sent no nameplate is still named for good, by its id.
    await station("line 2/b".replace("/", "-"));
    await waitForMachine(session, "line 2-b");
    assert.deepEqual(await machineNames(session), ["line 2-b", "w7"]);
    assert.equal(
      await valueAt(session, ["1:line 2-b", `${di}:Identification`, `${di}:ProductInstanceUri`]),
      "urn:windrel:station:line%202-b",
    );
    assert.ok(await nodeAt(session, ["1:w7", `${machinery}:MachineryBuildingBlocks`, `${machinery}:MachineryItemState`]));
    assert.ok(await nodeAt(session, ["1:w7", `${machinery}:MachineryBuildingBlocks`, `${machinery}:MachineryOperationMode`]));
  });

  it("follows one coil NotExecuting, Executing, NotExecuting, and NotAvailable after the last will", async () => {
    const w8 = await station("w8");
    await w8.state({});
    await waitForMachine(session, "w8");
    const m = session.machinery;
    const currentState = await nodeAt(session, ["1:w8", `${m}:MachineryBuildingBlocks`, `${m}:MachineryItemState`, "0:CurrentState"]);
    const modeState = await nodeAt(session, ["1:w8", `${m}:MachineryBuildingBlocks`, `${m}:MachineryOperationMode`, "0:CurrentState"]);
    assert.ok(currentState && modeState);

    const seen = [];
    const subscription = await session.createSubscription2({ requestedPublishingInterval: 50, publishingEnabled: true });
    const item = await subscription.monitor(
      { nodeId: currentState, attributeId: opcua.AttributeIds.Value },
      { samplingInterval: 0, queueSize: 100 },
      opcua.TimestampsToReturn.Both,
    );
    item.on("changed", (value) => seen.push(value.value.value.text));
    const sawLast = (state) => until(`MachineryItemState ${state}`, () => seen.at(-1) === state);

    await sawLast("NotExecuting");
    await w8.state({ coil: "Solenoid", winding: true, cycle: "running", row: 1 });
    await sawLast("Executing");
    assert.equal((await session.read({ nodeId: modeState, attributeId: opcua.AttributeIds.Value })).value.value.text, "Processing");
    await w8.state({ coil: "Solenoid", winding: true, cycle: "held", mode: "manual", row: 4 });
    await sawLast("NotExecuting");
    assert.equal((await session.read({ nodeId: modeState, attributeId: opcua.AttributeIds.Value })).value.value.text, "Setup");
    await w8.state({ coil: null, winding: false, cycle: "idle", coil_count: 1 });
    await until("no coil running", async () => (await valueAt(session, ["1:w8", "1:Windrel", "1:CoilRunning"])) === "");
    await w8.state({ drive_link: "no reply", drive_link_ok: false });
    await sawLast("OutOfService");
    w8.vanish();
    await sawLast("NotAvailable");
    assert.deepEqual(seen, ["NotExecuting", "Executing", "NotExecuting", "OutOfService", "NotAvailable"]);
    await subscription.terminate();
  });

  it("raises one event of its own type for each coil record, with its number and SHA-256", async () => {
    const w9 = await station("w9");
    await waitForMachine(session, "w9");
    const machine = await nodeAt(session, ["1:w9"]);
    const fields = ["EventType", "SourceName", "1:Number", "1:RecipeSha256", "1:Outcome", "1:Tensions"];
    const subscription = await session.createSubscription2({ requestedPublishingInterval: 50, publishingEnabled: true });
    const events = [];
    const item = await subscription.monitor(
      { nodeId: machine, attributeId: opcua.AttributeIds.EventNotifier },
      { queueSize: 100, filter: opcua.constructEventFilter(fields) },
      opcua.TimestampsToReturn.Both,
    );
    item.on("changed", (values) => events.push(values.map((v) => v.value)));
    // A client that watches the whole server hears them too.
    const atServer = [];
    const serverItem = await subscription.monitor(
      { nodeId: opcua.resolveNodeId("Server"), attributeId: opcua.AttributeIds.EventNotifier },
      { queueSize: 100, filter: opcua.constructEventFilter(fields) },
      opcua.TimestampsToReturn.Both,
    );
    serverItem.on("changed", (values) => {
      if (values[1].value === "w9") atServer.push(values[2].value);
    });
    // Let the monitored item settle before the record comes.
    await new Promise((resolve) => setTimeout(resolve, 300));

    const record = (number, sha) => ({
      station: "w9",
      journal: "9f1c",
      number,
      recipe: "Solenoid",
      recipe_sha256: sha,
      outcome: "completed",
      started: "2026-12-14T20:00:00.000Z",
      ended: "2026-12-14T20:05:00.000Z",
      num_coils: 2,
      tensions: [12, 14],
      drive_errors: [],
      marks: [],
    });
    await w9.publish("coil", record(41, "a".repeat(64)));
    await w9.publish("coil", record(42, "b".repeat(64)));
    await until("two coil events", () => events.length >= 2 && atServer.length >= 2);
    // Any third would be a repeat; the state that follows shows the stream has moved on.
    await w9.state({});
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(events.length, 2);
    assert.deepEqual(atServer, [[0, 41], [0, 42]]);
    const [first, second] = events;
    assert.equal(first[1], "w9");
    assert.deepEqual(first[2], [0, 41]); // Int64 as [high, low]
    assert.equal(first[3], "a".repeat(64));
    assert.equal(first[4], "completed");
    assert.deepEqual(Array.from(first[5]), [12, 14]);
    assert.deepEqual(second[2], [0, 42]);
    assert.equal(second[3], "b".repeat(64));
    assert.equal(await valueAt(session, ["1:w9", "1:Windrel", "1:RecipeSha256"]), "b".repeat(64));
    await subscription.terminate();
  });

  it("refuses a write to every variable of a machine", async () => {
    await waitForMachine(session, "w7");
    const variables = [];
    const walk = async (nodeId) => {
      const result = await session.browse({
        nodeId,
        referenceTypeId: "HierarchicalReferences",
        includeSubtypes: true,
        browseDirection: opcua.BrowseDirection.Forward,
        resultMask: 0x3f,
      });
      for (const reference of result.references) {
        if (reference.nodeClass === opcua.NodeClass.Variable) variables.push(reference.nodeId);
        await walk(reference.nodeId);
      }
    };
    await walk(await nodeAt(session, ["1:w7"]));
    assert.ok(variables.length > 20, `only ${variables.length} variables found`);
    for (const nodeId of variables) {
      const current = await session.read({ nodeId, attributeId: opcua.AttributeIds.Value });
      const status = await session.write({ nodeId, attributeId: opcua.AttributeIds.Value, value: { value: current.value } });
      assert.notEqual(status.name, "Good", `${nodeId.toString()} took a write`);
    }
  });
});
