"use strict";
// One station as a machine under Machinery's Machines folder: its Identification, its
// MachineryBuildingBlocks with the item state and the operation mode, and a folder of the
// station's own values. Made when the station is first seen and kept while the gateway runs.
const opcua = require("node-opcua");
const { DataType, StatusCodes, Variant } = opcua;
const { MACHINERY_URI, DI_URI, COIL_EVENT_FIELDS, makeReadOnly } = require("./addressSpace");
const { MachineStatus } = require("./machineStatus");

const IDENTIFICATION_OPTIONALS = ["Model", "SoftwareRevision", "YearOfConstruction", "Location", "AssetId"];

// The station's own values: browse name, data type, where the value comes from.
const STATION_VARIABLES = [
  ["CoilCount", DataType.Int64, "state", "coil_count"],
  ["TotalCount", DataType.Int64, "state", "total_count"],
  ["CoilRunning", DataType.String, "state", "coil"],
  ["Row", DataType.Int32, "state", "row"],
  ["Mode", DataType.String, "state", "mode"],
  ["Cycle", DataType.String, "state", "cycle"],
  ["DriveLink", DataType.String, "state", "drive_link"],
  ["RecipeName", DataType.String, "coil", "recipe"],
  ["RecipeSha256", DataType.String, "coil", "recipe_sha256"],
  ["SpindleSpeed", DataType.Double, "live", "spindle_speed"],
  ["TraversePosition", DataType.Double, "live", "traverse_position"],
  ["Layer", DataType.Double, "live", "layer"],
  ["Operator", DataType.String, "state", "operator"],
  ["Order", DataType.String, "state", "order"],
];
const LAST_COIL_VARIABLES = [
  ["Number", DataType.Int64, "number"],
  ["Outcome", DataType.String, "outcome"],
  ["Started", DataType.DateTime, "started"],
  ["Ended", DataType.DateTime, "ended"],
];

// What a variable holds before the station said anything; its status says so.
const EMPTY = {
  [DataType.String]: "",
  [DataType.Int32]: 0,
  [DataType.Int64]: 0,
  [DataType.Double]: 0,
  [DataType.DateTime]: new Date(0),
};

function stationUri(station) {
  return `urn:windrel:station:${encodeURIComponent(station)}`;
}

// A JSON value as the variant of `dataType`; undefined when it does not fit.
function toValue(dataType, value) {
  if (value === null || value === undefined) return undefined;
  switch (dataType) {
    case DataType.String:
      return typeof value === "string" ? value : JSON.stringify(value);
    case DataType.Boolean:
      return typeof value === "boolean" ? value : undefined;
    case DataType.DateTime: {
      const time = new Date(value);
      return Number.isNaN(time.getTime()) ? undefined : time;
    }
    case DataType.Int32:
    case DataType.Int64:
      return Number.isSafeInteger(value) ? value : undefined;
    case DataType.Double:
      return typeof value === "number" && Number.isFinite(value) ? value : undefined;
    default:
      return undefined;
  }
}

class Machine {
  constructor(addressSpace, types, machinesFolder, station, log) {
    this.station = station;
    this.status = new MachineStatus();
    this.types = types;
    this.log = log;
    const namespace = addressSpace.getOwnNamespace();
    const machinery = addressSpace.getNamespaceIndex(MACHINERY_URI);
    const di = addressSpace.getNamespaceIndex(DI_URI);
    const key = encodeURIComponent(station);

    this.object = namespace.addObject({
      browseName: station,
      nodeId: `s=${key}`,
      organizedBy: machinesFolder,
      eventNotifier: opcua.EventNotifierFlags.SubscribeToEvents,
    });
    machinesFolder.addReference({ referenceType: "HasNotifier", nodeId: this.object });

    const identificationType = addressSpace.findObjectType("MachineIdentificationType", machinery);
    this.identification = identificationType.instantiate({
      browseName: { name: "Identification", namespaceIndex: di },
      nodeId: `s=${key}.Identification`,
      addInOf: this.object,
      optionals: IDENTIFICATION_OPTIONALS,
    });

    const blocks = namespace.addObject({
      browseName: { name: "MachineryBuildingBlocks", namespaceIndex: machinery },
      nodeId: `s=${key}.MachineryBuildingBlocks`,
      typeDefinition: "FolderType",
      addInOf: this.object,
    });
    const stateType = addressSpace.findObjectType("MachineryItemState_StateMachineType", machinery);
    this.itemState = opcua.promoteToStateMachine(
      stateType.instantiate({
        browseName: { name: "MachineryItemState", namespaceIndex: machinery },
        nodeId: `s=${key}.MachineryItemState`,
        addInOf: blocks,
      }),
    );
    const modeType = addressSpace.findObjectType("MachineryOperationModeStateMachineType", machinery);
    this.operationMode = opcua.promoteToStateMachine(
      modeType.instantiate({
        browseName: { name: "MachineryOperationMode", namespaceIndex: machinery },
        nodeId: `s=${key}.MachineryOperationMode`,
        addInOf: blocks,
      }),
    );

    const own = namespace.addObject({
      browseName: "Windrel",
      nodeId: `s=${key}.Windrel`,
      typeDefinition: "FolderType",
      componentOf: this.object,
    });
    this.variables = new Map();
    for (const [name, dataType, source, field] of STATION_VARIABLES) {
      this.variables.set(`${source}.${field}`, this.addVariable(namespace, own, `${key}.Windrel.${name}`, name, dataType));
    }
    const lastCoil = namespace.addObject({
      browseName: "LastCoil",
      nodeId: `s=${key}.Windrel.LastCoil`,
      typeDefinition: "FolderType",
      componentOf: own,
    });
    for (const [name, dataType, field] of LAST_COIL_VARIABLES) {
      this.variables.set(
        `lastCoil.${field}`,
        this.addVariable(namespace, lastCoil, `${key}.Windrel.LastCoil.${name}`, name, dataType),
      );
    }
    this.activeAlarms = namespace.addVariable({
      componentOf: own,
      browseName: "ActiveAlarms",
      nodeId: `s=${key}.Windrel.ActiveAlarms`,
      dataType: DataType.String,
      valueRank: 1,
    });
    this.activeAlarms.setValueFromSource(
      new Variant({ dataType: DataType.String, arrayType: opcua.VariantArrayType.Array, value: [] }),
      StatusCodes.BadWaitingForInitialData,
    );

    this.applyIdentity({});
    this.refreshStates();
    makeReadOnly(this.object);
  }

  addVariable(namespace, parent, nodeId, name, dataType) {
    const variable = namespace.addVariable({
      componentOf: parent,
      browseName: name,
      nodeId: `s=${nodeId}`,
      dataType,
    });
    variable.setValueFromSource({ dataType, value: EMPTY[dataType] }, StatusCodes.BadWaitingForInitialData);
    variable.windrelType = dataType;
    return variable;
  }

  setVariable(key, value) {
    const variable = this.variables.get(key);
    if (!variable) return;
    const converted = toValue(variable.windrelType, value);
    if (converted === undefined) {
      // The station could not read it (null) or sent something else: the last value stays,
      // and a client sees that it is not current.
      const last = variable.readValue().value;
      variable.setValueFromSource(last, StatusCodes.UncertainLastUsableValue);
      return;
    }
    variable.setValueFromSource(new Variant({ dataType: variable.windrelType, value: converted }), StatusCodes.Good);
  }

  identificationProperty(name) {
    return this.identification.getChildByName(name, undefined) ?? this.identification.getPropertyByName(name);
  }

  applyIdentity(identity) {
    const text = (value) => (typeof value === "string" ? value : "");
    const set = (name, dataType, value) => {
      const node = this.identification.getChildByName(name);
      if (node) node.setValueFromSource(new Variant({ dataType, value }));
    };
    const localized = (value) => new opcua.LocalizedText({ text: text(value), locale: "" });
    set("Manufacturer", DataType.LocalizedText, localized(identity.manufacturer));
    set("Model", DataType.LocalizedText, localized(identity.model));
    set("SerialNumber", DataType.String, text(identity.serialNumber));
    set("SoftwareRevision", DataType.String, text(identity.softwareRevision));
    set("Location", DataType.String, text(identity.location));
    set("AssetId", DataType.String, this.station);
    set(
      "ProductInstanceUri",
      DataType.String,
      text(identity.productInstanceUri) !== "" ? identity.productInstanceUri : stationUri(this.station),
    );
    const year = identity.yearOfConstruction;
    const yearNode = this.identification.getChildByName("YearOfConstruction");
    if (Number.isInteger(year) && year > 0 && year <= 65535) {
      yearNode.setValueFromSource(new Variant({ dataType: DataType.UInt16, value: year }));
    } else {
      yearNode.setValueFromSource(new Variant({ dataType: DataType.UInt16, value: 0 }), StatusCodes.BadWaitingForInitialData);
    }
  }

  refreshStates() {
    const item = this.status.itemState();
    const mode = this.status.operationMode();
    if (this.itemState.getCurrentState() !== item) {
      this.itemState.setState(item);
      this.log(`${this.station}: MachineryItemState ${item}`);
    }
    if (this.operationMode.getCurrentState() !== mode) {
      this.operationMode.setState(mode);
    }
  }

  onStatus(payload) {
    this.status.applyStatus(payload);
    this.refreshStates();
  }

  onState(state) {
    this.status.applyState(state);
    for (const [, , source, field] of STATION_VARIABLES) {
      if (source !== "state" || !(field in state)) continue;
      // No coil being wound is a fact, not a value the station failed to read.
      const value = field === "coil" && state.coil === null ? "" : state[field];
      this.setVariable(`state.${field}`, value);
    }
    if (Array.isArray(state.alarms)) {
      const texts = state.alarms.map((alarm) => (typeof alarm === "string" ? alarm : JSON.stringify(alarm)));
      this.activeAlarms.setValueFromSource(
        new Variant({ dataType: DataType.String, arrayType: opcua.VariantArrayType.Array, value: texts }),
      );
    }
    this.refreshStates();
  }

  onLive(live) {
    for (const [, , source, field] of STATION_VARIABLES) {
      if (source === "live" && field in live) this.setVariable(`live.${field}`, live[field]);
    }
  }

  onEvent(event) {
    this.status.applyEvent(event);
    this.refreshStates();
  }

  onCoil(coil) {
    this.setVariable("coil.recipe", coil.recipe);
    this.setVariable("coil.recipe_sha256", coil.recipe_sha256);
    for (const [, , field] of LAST_COIL_VARIABLES) this.setVariable(`lastCoil.${field}`, coil[field]);
    const data = {};
    for (const [name, type, field] of COIL_EVENT_FIELDS) {
      const key = name.charAt(0).toLowerCase() + name.slice(1);
      data[key] = eventField(type, field === "station" ? this.station : coil[field]);
    }
    const number = Number.isSafeInteger(coil.number) ? coil.number : "?";
    data.message = { dataType: DataType.LocalizedText, value: { text: `Coil ${number} ${coil.outcome ?? ""}`.trim() } };
    data.severity = { dataType: DataType.UInt16, value: 100 };
    data.sourceName = { dataType: DataType.String, value: this.station };
    this.object.raiseEvent(this.types.coilEventType, data);
  }
}

function eventField(type, value) {
  if (type.endsWith("[]")) {
    const dataType = DataType[type.slice(0, -2)];
    const items = Array.isArray(value) ? value.filter((item) => Number.isSafeInteger(item)) : [];
    return { dataType, arrayType: opcua.VariantArrayType.Array, value: items };
  }
  const dataType = DataType[type];
  if (type === "String") {
    return { dataType, value: value === undefined || value === null ? "" : typeof value === "string" ? value : JSON.stringify(value) };
  }
  const converted = toValue(dataType, value);
  return converted === undefined ? { dataType: DataType.Null, value: null } : { dataType, value: converted };
}

module.exports = { Machine, stationUri };
