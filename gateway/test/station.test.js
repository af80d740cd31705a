"use strict";
// The real station on the drive simulator, its plant link pointed at the broker: the gateway
// shows it as a machine with the nameplate its administrator set, and NotAvailable once the
// station is killed and the broker sends its last will. Needs the station's build, found in
// WINDREL_BUILD_DIR (the test command sets it); skipped without one.
const { it } = require("node:test");
const assert = require("node:assert/strict");
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { Broker, MOSQUITTO, until } = require("./support/broker");
const { GatewayProcess } = require("./support/gateway");
const { openSession, valueAt, waitForMachine } = require("./support/client");

const BUILD = process.env.WINDREL_BUILD_DIR ?? "";
const program = (relative) => path.join(BUILD, relative);
const PROGRAMS = ["app/windrel", "tools/windrelctl", "sim/windrel-drive-sim"];
const REPO = path.join(__dirname, "..", "..");
const why = !MOSQUITTO
  ? "mosquitto missing"
  : !BUILD || !PROGRAMS.every((p) => fs.existsSync(program(p)))
    ? "no station build in WINDREL_BUILD_DIR"
    : false;

it("shows the real station on the simulator with its nameplate, NotAvailable after its last will", { skip: why }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "windrel-gateway-station-"));
  fs.chmodSync(folder, 0o700);
  const env = {
    ...process.env,
    WINDREL_REGISTRY: path.join(folder, "registry.db"),
    WINDREL_JOURNAL: path.join(folder, "journal.db"),
    XDG_RUNTIME_DIR: folder,
    QT_QPA_PLATFORM: "offscreen",
    WINDREL_VIEWER: "/bin/true",
    WINDREL_COM1: path.join(folder, "drive"),
  };
  const ctl = (...args) => execFileSync(program("tools/windrelctl"), args, { env, stdio: "pipe" });
  const broker = new Broker();
  const gateway = new GatewayProcess({});
  const children = [];
  try {
    await broker.start();
    gateway.settings = { broker: broker.url };
    await gateway.start();

    fs.mkdirSync(path.join(folder, "coils"));
    execFileSync("bash", [path.join(REPO, "scripts/demo/seed_store.sh"), program("tools/windrelctl"),
      `${folder}/coils/`, path.join(folder, "associations.dat")], { env, stdio: "pipe" });
    ctl("settings", "set", "PlantBroker", broker.url);
    ctl("settings", "set", "PlantStationId", "sim-1");
    ctl("settings", "set", "PlantManufacturer", "KRM Coil Systems");
    ctl("settings", "set", "PlantSerialNumber", "W2-0077");
    ctl("settings", "set", "PlantYear", "2025");

    const simulator = spawn(program("sim/windrel-drive-sim"), ["--link", env.WINDREL_COM1, "--registry", env.WINDREL_REGISTRY], { env, stdio: "ignore" });
    children.push(simulator);
    await until("the simulator's port", () => fs.existsSync(env.WINDREL_COM1));
    const station = spawn(program("app/windrel"), [], { env, cwd: folder, stdio: "ignore" });
    children.push(station);

    const session = await openSession(gateway.endpoint);
    try {
      await waitForMachine(session, "sim-1");
      const di = session.di;
      const m = session.machinery;
      const identification = (name) => valueAt(session, ["1:sim-1", `${di}:Identification`, `${di}:${name}`]);
      await until("the station's nameplate", async () => (await identification("SerialNumber")) === "W2-0077");
      assert.equal((await identification("Manufacturer")).text, "KRM Coil Systems");
      assert.equal(await identification("ProductInstanceUri"), "urn:windrel:machine:KRM%20Coil%20Systems:W2-0077");
      assert.equal(await valueAt(session, ["1:sim-1", `${di}:Identification`, `${m}:YearOfConstruction`]), 2025);
      const itemState = async () =>
        (await valueAt(session, ["1:sim-1", `${m}:MachineryBuildingBlocks`, `${m}:MachineryItemState`, "0:CurrentState"])).text;
      await until("the station idle on its drive", async () => (await itemState()) === "NotExecuting");

      station.kill("SIGKILL");
      await until("the last will", async () => (await itemState()) === "NotAvailable");
    } finally {
      await session.closeAll();
    }
  } finally {
    for (const child of children) child.kill("SIGKILL");
    await gateway.dispose();
    await broker.dispose();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
