"use strict";
// The Machinery model the gateway serves: the DI, Machinery and IA NodeSet2 files loaded
// by node-opcua's generic address-space API, the gateway's own types (the coil record's event),
// and every variable made read-only. Nothing here reaches a station: the gateway only reads the
// broker.
const opcua = require("node-opcua");

const MACHINERY_URI = "http://opcfoundation.org/UA/Machinery/";
const DI_URI = "http://opcfoundation.org/UA/DI/";

// The NodeSet2 files, in the order their models depend on each other.
function nodesetFiles() {
  const { nodesets } = opcua;
  return [nodesets.standard, nodesets.di, nodesets.ia, nodesets.machinery];
}

const READ_ONLY = opcua.makeAccessLevelFlag("CurrentRead");

// Takes every write away from `node` and what hangs below it.
function makeReadOnly(node, seen = new Set()) {
  const key = node.nodeId.toString();
  if (seen.has(key)) return;
  seen.add(key);
  if (node.nodeClass === opcua.NodeClass.Variable) {
    node.accessLevel = READ_ONLY;
    node.userAccessLevel = READ_ONLY;
  }
  for (const reference of node.findReferencesEx("HierarchicalReferences", opcua.BrowseDirection.Forward)) {
    const child = node.addressSpace.findNode(reference.nodeId);
    if (child) makeReadOnly(child, seen);
  }
}

// The coil record's fields, as the event carries them: browse name, data type, the JSON field,
// and how a JSON value becomes the field's value.
const COIL_EVENT_FIELDS = [
  ["Station", "String", "station"],
  ["Journal", "String", "journal"],
  ["Number", "Int64", "number"],
  ["Recipe", "String", "recipe"],
  ["RecipeSha256", "String", "recipe_sha256"],
  ["Outcome", "String", "outcome"],
  ["Started", "DateTime", "started"],
  ["Ended", "DateTime", "ended"],
  ["NumCoils", "Int32", "num_coils"],
  ["Direction", "Int32", "direction"],
  ["Layers", "Int32", "layers"],
  ["Home", "Double", "home"],
  ["Tensions", "Int32[]", "tensions"],
  ["Rows", "Int32", "rows"],
  ["RowsStreamed", "Int32", "rows_streamed"],
  ["RowsSentAgain", "Int32", "rows_sent_again"],
  ["RowsStale", "Int32", "rows_stale"],
  ["LinkFaults", "Int32", "link_faults"],
  ["DriveErrors", "Int64[]", "drive_errors"],
  ["Marks", "String", "marks"],
];

function addOwnTypes(addressSpace) {
  const namespace = addressSpace.getOwnNamespace();
  const coilEventType = namespace.addEventType({
    browseName: "WindrelCoilEventType",
    subtypeOf: "BaseEventType",
  });
  for (const [name, type] of COIL_EVENT_FIELDS) {
    const array = type.endsWith("[]");
    namespace.addVariable({
      propertyOf: coilEventType,
      browseName: name,
      dataType: array ? type.slice(0, -2) : type,
      valueRank: array ? 1 : -1,
      modellingRule: "Mandatory",
    });
  }
  return { coilEventType };
}

module.exports = {
  MACHINERY_URI,
  DI_URI,
  COIL_EVENT_FIELDS,
  nodesetFiles,
  makeReadOnly,
  addOwnTypes,
};
