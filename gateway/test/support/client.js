"use strict";
// A plant's OPC UA client, with node-opcua-client at the gateway's own pinned version.
const fs = require("fs");
const os = require("os");
const path = require("path");
const opcua = require("node-opcua-client");
// The certificate manager comes with the server package the gateway itself uses.
const { OPCUACertificateManager } = require("node-opcua");
const { until } = require("./broker");

const MACHINERY_URI = "http://opcfoundation.org/UA/Machinery/";
const DI_URI = "http://opcfoundation.org/UA/DI/";

// One certificate folder for all the tests' clients: making a key pair takes seconds.
const CLIENT_PKI = path.join(os.tmpdir(), `windrel-gateway-test-client-pki-${process.getuid()}`);

async function openSession(endpoint, options = {}) {
  fs.mkdirSync(CLIENT_PKI, { recursive: true });
  const certificateManager = new OPCUACertificateManager({
    rootFolder: CLIENT_PKI,
    automaticallyAcceptUnknownCertificate: true,
  });
  const client = opcua.OPCUAClient.create({
    endpointMustExist: false,
    connectionStrategy: { maxRetry: 0 },
    securityMode: options.securityMode ?? opcua.MessageSecurityMode.None,
    securityPolicy: options.securityPolicy ?? opcua.SecurityPolicy.None,
    clientCertificateManager: certificateManager,
  });
  await client.connect(endpoint);
  try {
    const session = await client.createSession(options.user);
    const namespaces = await session.readNamespaceArray();
    session.machinery = namespaces.indexOf(MACHINERY_URI);
    session.di = namespaces.indexOf(DI_URI);
    session.closeAll = async () => {
      await session.close();
      await client.disconnect();
    };
    return session;
  } catch (error) {
    await client.disconnect();
    throw error;
  }
}

// The node at the browse path, from Machinery's Machines folder, as a plant's client finds it;
// null when there is none. Each step is "ns:Name".
async function nodeAt(session, steps) {
  const path = opcua.makeBrowsePath(
    opcua.makeNodeId(1001, session.machinery),
    steps.map((step) => `/${step}`).join(""),
  );
  const result = await session.translateBrowsePath(path);
  if (result.statusCode.isNotGood() || result.targets.length === 0) return null;
  return result.targets[0].targetId;
}

async function machineNames(session) {
  const result = await session.browse({
    nodeId: opcua.makeNodeId(1001, session.machinery),
    referenceTypeId: "Organizes",
    resultMask: 0x3f,
    browseDirection: opcua.BrowseDirection.Forward,
  });
  return result.references.map((r) => r.browseName.name).sort();
}

async function valueAt(session, steps) {
  const nodeId = await nodeAt(session, steps);
  if (!nodeId) return undefined;
  const dataValue = await session.read({ nodeId, attributeId: opcua.AttributeIds.Value });
  return dataValue.value.value;
}

async function waitForMachine(session, station) {
  return until(`machine ${station} under Machines`, async () => (await machineNames(session)).includes(station));
}

module.exports = { opcua, openSession, nodeAt, machineNames, valueAt, waitForMachine, until };
