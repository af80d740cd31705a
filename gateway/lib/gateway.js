"use strict";
// The gateway: one OPC UA server, one MQTT connection to the plant's broker that only reads the
// stations' topics, and one machine under Machines for every station id seen on a status topic.
const fs = require("fs");
const os = require("os");
const mqtt = require("mqtt");
const opcua = require("node-opcua");
const { MACHINERY_URI, addOwnTypes, makeReadOnly, nodesetFiles } = require("./addressSpace");
const { endpointSecurity } = require("./security");
const { Machine } = require("./machine");
const { readPasswordFile, readUsersFile } = require("./secretFile");
const { parseTopic, subscriptionFilter } = require("./topics");

const SYSTEM_CA_FILE = "/etc/ssl/certs/ca-certificates.crt";
// The id of Machinery's Machines folder in its own namespace.
const MACHINES_FOLDER_ID = 1001;
const VERSION = require("../package.json").version;

class Gateway {
  constructor(config, log) {
    this.config = config;
    this.log = log;
    this.machines = new Map();
    // What came from a station before its status: applied when the machine is made.
    this.pending = new Map();
    // Stations whose bad message was told, by topic, so that a flood is one line.
    this.badTold = new Set();
  }

  async start() {
    const { config } = this;
    const users = config.usersFile ? readUsersFile(config.usersFile) : null;
    const security = endpointSecurity(config.host, users, (name) =>
      this.log(`OPC UA login refused for user "${name}"`),
    );
    const mqttOptions = this.mqttOptions();

    fs.mkdirSync(config.pkiFolder, { recursive: true, mode: 0o700 });
    const certificateManager = new opcua.OPCUACertificateManager({
      rootFolder: config.pkiFolder,
      // Clients prove who they are by user name and password; their certificates only secure
      // the channel, and an administrator may move one to rejected/ to shut it out.
      automaticallyAcceptUnknownCertificate: true,
    });
    await certificateManager.initialize();
    const applicationUri = `urn:${os.hostname()}:krm-windrel-gateway`;
    this.server = new opcua.OPCUAServer({
      host: config.host,
      port: config.port,
      hostname: security.loopback ? config.host : undefined,
      nodeset_filename: nodesetFiles(),
      serverCertificateManager: certificateManager,
      securityModes: security.securityModes,
      securityPolicies: security.securityPolicies,
      allowAnonymous: security.allowAnonymous,
      userManager: security.userManager,
      serverInfo: {
        applicationUri,
        productUri: "urn:krm:windrel:gateway",
        applicationName: { text: "KRM Windrel plant gateway", locale: "en" },
      },
      buildInfo: {
        productName: "KRM Windrel plant gateway",
        productUri: "urn:krm:windrel:gateway",
        manufacturerName: "KRM",
        softwareVersion: VERSION,
      },
      registerServerMethod: opcua.RegisterServerMethod.HIDDEN,
    });
    await this.server.initialize();
    const addressSpace = this.server.engine.addressSpace;
    this.addressSpace = addressSpace;
    this.types = addOwnTypes(addressSpace);
    const machinery = addressSpace.getNamespaceIndex(MACHINERY_URI);
    this.machinesFolder = addressSpace.findNode(opcua.makeNodeId(MACHINES_FOLDER_ID, machinery));
    if (!this.machinesFolder) throw new Error("the Machinery model has no Machines folder");
    this.machinesFolder.setEventNotifier(opcua.EventNotifierFlags.SubscribeToEvents);
    addressSpace.rootFolder.objects.server.addReference({
      referenceType: "HasNotifier",
      nodeId: this.machinesFolder,
    });
    makeReadOnly(addressSpace.rootFolder.objects);

    this.server.on("session_activated", (session) => {
      const name = session.userIdentityToken?.userName;
      this.log(`OPC UA session opened${name ? ` by ${name}` : ""} (${session.channel?.securityMode !== undefined ? opcua.MessageSecurityMode[session.channel.securityMode] : "?"})`);
    });
    this.server.on("session_closed", () => this.log("OPC UA session closed"));
    await this.server.start();
    const modes = security.securityModes.map((mode) => opcua.MessageSecurityMode[mode]).join(", ");
    const logins = security.allowAnonymous ? "anonymous or users" : "users only";
    for (const endpoint of this.server.endpoints) {
      this.log(`OPC UA endpoint ${endpoint.endpointDescriptions()[0].endpointUrl} (${modes}; ${logins})`);
    }
    this.connectBroker(mqttOptions);
  }

  mqttOptions() {
    const { config } = this;
    const options = {
      clientId: `windrel-gateway-${os.hostname()}-${process.pid}`,
      clean: true,
      protocolVersion: 5,
      reconnectPeriod: 1000,
      connectTimeout: 10000,
      // The gateway publishes nothing; a will would tell the plant nothing it needs.
    };
    if (config.user) {
      options.username = config.user;
      if (config.passwordFile) options.password = readPasswordFile(config.passwordFile);
    }
    if (config.brokerUrl.tls) {
      const caFile = config.caFile || SYSTEM_CA_FILE;
      try {
        options.ca = fs.readFileSync(caFile);
      } catch (error) {
        throw new Error(`the CA file ${caFile} cannot be read: ${error.code || error.message}`);
      }
      options.rejectUnauthorized = true;
    }
    return options;
  }

  connectBroker(options) {
    const { config } = this;
    const filter = subscriptionFilter(config.topicPrefix);
    this.client = mqtt.connect(config.brokerUrl.url, options);
    // A broker that stays away is told once, with its reason, not once a second.
    let online = false;
    let lastError = "";
    this.client.on("connect", () => {
      online = true;
      lastError = "";
      this.log(`broker ${config.brokerUrl.url} online`);
      this.client.subscribe(filter, { qos: 1 }, (error, granted) => {
        if (error) {
          this.log(`broker refused the subscription to ${filter}: ${error.message}`);
          return;
        }
        const refused = (granted || []).filter((g) => g.qos >= 0x80);
        if (refused.length > 0) {
          this.log(`broker refused the subscription to ${filter} (reason 0x${refused[0].qos.toString(16)}): check its access list`);
        }
      });
    });
    this.client.on("error", (error) => {
      if (error.message === lastError) return;
      lastError = error.message;
      this.log(`broker ${config.brokerUrl.url}: ${error.message}`);
    });
    this.client.on("offline", () => {
      if (!online) return;
      online = false;
      this.log(`broker ${config.brokerUrl.url} away; trying again every second`);
    });
    this.client.on("message", (topic, payload) => {
      // One station's odd message must not end the gateway for all the others.
      try {
        this.onMessage(topic, payload);
      } catch (error) {
        this.log(`${topic}: ${error.message}`);
      }
    });
  }

  onMessage(topic, payload) {
    const parsed = parseTopic(this.config.topicPrefix, topic);
    if (!parsed) return;
    const { station, kind } = parsed;
    const text = payload.toString("utf8");
    if (kind === "status") {
      const machine = this.machineFor(station);
      const before = machine.status.online;
      machine.onStatus(text);
      if (before !== machine.status.online || !this.told(station)) {
        this.log(`${station}: ${machine.status.online ? "online" : "offline"}`);
      }
      return;
    }
    if (text === "") return; // a retained message cleared
    let message;
    try {
      message = JSON.parse(text);
      if (message === null || typeof message !== "object" || Array.isArray(message)) throw new Error("not an object");
      this.badTold.delete(topic);
    } catch (error) {
      if (!this.badTold.has(topic)) {
        this.badTold.add(topic);
        this.log(`${topic}: a message that is no JSON object was ignored (${error.message})`);
      }
      return;
    }
    const machine = this.machines.get(station);
    if (!machine) {
      if (kind === "identity" || kind === "state" || kind === "live") {
        const waiting = this.pending.get(station) ?? {};
        waiting[kind] = message;
        this.pending.set(station, waiting);
      }
      return;
    }
    this.dispatch(machine, kind, message);
  }

  told(station) {
    if (this.toldStations?.has(station)) return true;
    (this.toldStations ??= new Set()).add(station);
    return false;
  }

  dispatch(machine, kind, message) {
    switch (kind) {
      case "identity":
        machine.applyIdentity(message);
        break;
      case "state":
        machine.onState(message);
        break;
      case "live":
        machine.onLive(message);
        break;
      case "coil":
        machine.onCoil(message);
        break;
      case "event":
        machine.onEvent(message);
        break;
    }
  }

  machineFor(station) {
    let machine = this.machines.get(station);
    if (machine) return machine;
    machine = new Machine(this.addressSpace, this.types, this.machinesFolder, station, this.log);
    this.machines.set(station, machine);
    this.log(`${station}: new machine under Machines`);
    const waiting = this.pending.get(station);
    this.pending.delete(station);
    for (const kind of ["identity", "state", "live"]) {
      if (waiting?.[kind]) this.dispatch(machine, kind, waiting[kind]);
    }
    return machine;
  }

  async stop() {
    if (this.client) {
      await new Promise((resolve) => this.client.end(false, {}, resolve));
      this.client = null;
    }
    if (this.server) {
      await this.server.shutdown(0);
      this.server = null;
    }
  }
}

module.exports = { Gateway, VERSION };
