// The Pixora web console: plain JavaScript, no build step. It signs in with a
// developer account and uses the game's own routes (their paths come from
// the server's endpoints.json), plus the console's developer routes.
"use strict";

const state = {
  token: sessionStorage.getItem("pixora-console-token") || "",
  name: sessionStorage.getItem("pixora-console-name") || "",
  paths: null,
  mapsTimer: 0,
  map: null,        // the map shown: {id, name, xSize, ySize, cells: Uint8Array, mining: Set}
  live: null,       // the running stream reader's controller
  pollTimer: 0,
  view: { zoom: 1, offsetX: 0, offsetY: 0 },
  avatars: new Map(), // user id -> [x, y]
  changes: 0,       // cells changed since the map was loaded (read by the browser test)
};
window.pixoraConsole = state;

const $ = (id) => document.getElementById(id);

function say(text) { $("message").textContent = text || ""; }

async function call(path, body) {
  const headers = { "Content-Type": "application/json" };
  if (state.token) headers["Authorization"] = "Bearer " + state.token;
  const res = await fetch(path, { method: "POST", headers, body: JSON.stringify(body || {}) });
  let json = null;
  try { json = await res.json(); } catch (e) { json = null; }
  if (res.status === 401 && state.token && path !== state.paths.login) {
    signOut("Signed out: the session ended.");
  }
  if (!res.ok) {
    const detail = json && json.detail ? json.detail : "HTTP " + res.status;
    throw new Error(detail);
  }
  return json;
}

// ---- Views --------------------------------------------------------------

function show(view) {
  for (const id of ["sign-in-view", "maps-view", "map-view", "player-view"]) $(id).hidden = id !== view;
  $("nav").hidden = view === "sign-in-view";
  $("who").textContent = state.name ? "Signed in as " + state.name : "";
}

function route() {
  stopMap();
  clearInterval(state.mapsTimer);
  if (!state.token) return show("sign-in-view");
  const hash = location.hash || "#maps";
  const mapMatch = /^#map\/(\d+)$/.exec(hash);
  if (mapMatch) return openMap(Number(mapMatch[1]));
  if (hash === "#player" || hash.startsWith("#player/")) {
    show("player-view");
    const id = hash.split("/")[1];
    if (id) { $("player-id").value = id; showPlayer(Number(id)); }
    return;
  }
  show("maps-view");
  loadMaps();
  state.mapsTimer = setInterval(loadMaps, 5000);
}

// ---- Sign-in ------------------------------------------------------------

async function signIn(event) {
  event.preventDefault();
  say("");
  try {
    const user = await call(state.paths.login, { credential: $("credential").value, password: $("password").value });
    if (!user.dev) {
      say("This account is no developer account; the console is for developers.");
      return;
    }
    state.token = user.token;
    state.name = user.username || user.name;
    sessionStorage.setItem("pixora-console-token", state.token);
    sessionStorage.setItem("pixora-console-name", state.name);
    $("password").value = "";
    location.hash = "#maps";
    route();
  } catch (e) {
    say("Sign-in failed: " + e.message);
  }
}

function signOut(text) {
  state.token = "";
  state.name = "";
  sessionStorage.removeItem("pixora-console-token");
  sessionStorage.removeItem("pixora-console-name");
  say(text || "");
  route();
}

// ---- Maps ---------------------------------------------------------------

function sparkline(counts) {
  const canvas = document.createElement("canvas");
  canvas.width = 120;
  canvas.height = 24;
  const g = canvas.getContext("2d");
  const top = Math.max(1, ...counts);
  g.fillStyle = "#e0a83a";
  counts.forEach((n, i) => {
    const h = Math.round((n / top) * 22);
    g.fillRect(i * 2, 23 - h, 2, h + 1);
  });
  canvas.title = "minings started in each of the last 60 minutes";
  return canvas;
}

async function loadMaps() {
  let answer;
  try {
    answer = await call("/console/maps");
  } catch (e) {
    say("Maps: " + e.message);
    return;
  }
  const body = document.querySelector("#maps-table tbody");
  body.replaceChildren();
  for (const m of answer.maps) {
    const row = document.createElement("tr");
    row.dataset.mapId = m.id;
    const perMinute = m.minings_per_minute;
    const cells = [m.id, m.name, m.x_size + " x " + m.y_size, m.state, m.players_online, m.aur_left, m.lucky_left,
                   perMinute[perMinute.length - 2] || 0];
    for (const value of cells) {
      const td = document.createElement("td");
      td.textContent = String(value);
      row.appendChild(td);
    }
    const plot = document.createElement("td");
    plot.appendChild(sparkline(perMinute));
    row.appendChild(plot);
    const actions = document.createElement("td");
    if (m.state === "open") {
      const open = document.createElement("a");
      open.href = "#map/" + m.id;
      open.textContent = "Open";
      open.className = "open-map";
      actions.appendChild(open);
    }
    if (m.state !== "inactive") {
      const off = document.createElement("button");
      off.type = "button";
      off.className = "danger deactivate";
      off.textContent = "Deactivate";
      off.addEventListener("click", () => deactivate(m));
      actions.appendChild(document.createTextNode(" "));
      actions.appendChild(off);
    }
    row.appendChild(actions);
    body.appendChild(row);
  }
}

async function deactivate(m) {
  if (!confirm("Deactivate " + m.name + "? Players can no longer load or mine it.")) return;
  try {
    await call(state.paths.map_deactivate, { map_id: m.id });
    say("Deactivated " + m.name + ".");
  } catch (e) {
    say("Deactivating failed: " + e.message);
  }
  loadMaps();
}

async function createMap(event) {
  event.preventDefault();
  const body = { name: $("create-name").value, x_size: Number($("create-x").value),
                 y_size: Number($("create-y").value), users: Number($("create-users").value) };
  try {
    const made = await call(state.paths.map_create, body);
    say("Created " + made.name + " (" + made.x_size + " x " + made.y_size + ").");
    $("create-name").value = "";
  } catch (e) {
    say("Creating failed: " + e.message);
  }
  loadMaps();
}

async function seedMaps(event) {
  event.preventDefault();
  try {
    const seeded = await call("/console/seed_maps");
    say(seeded.made ? "Made " + seeded.made + " maps." : "The database has maps already; nothing was made.");
  } catch (e) {
    say("Seeding failed: " + e.message);
  }
  loadMaps();
}

// ---- One map, live ------------------------------------------------------

const colours = {
  0: [58, 42, 28], 1: [107, 143, 58], 2: [216, 59, 59], mining: [242, 194, 48], unknown: [90, 90, 90],
};

function paintCell(m, index) {
  const value = m.mining.has(index) ? "mining" : m.cells[index];
  const c = colours[value] || colours.unknown;
  const p = index * 4;
  m.image.data[p] = c[0];
  m.image.data[p + 1] = c[1];
  m.image.data[p + 2] = c[2];
  m.image.data[p + 3] = 255;
}

function loadCells(m, text) {
  const values = text.split("|");
  for (let i = 0; i < m.cells.length; i++) {
    const v = Number(values[i]);
    m.cells[i] = v === 0 || v === 1 || v === 2 ? v : 3;
  }
  for (let i = 0; i < m.cells.length; i++) paintCell(m, i);
}

function draw() {
  const m = state.map;
  if (!m) return;
  m.offscreenContext.putImageData(m.image, 0, 0);
  const canvas = $("map-canvas");
  const g = canvas.getContext("2d");
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.fillStyle = "#000";
  g.fillRect(0, 0, canvas.width, canvas.height);
  const cell = (canvas.width / Math.max(m.xSize, m.ySize)) * state.view.zoom;
  g.setTransform(cell, 0, 0, cell, state.view.offsetX, state.view.offsetY);
  g.imageSmoothingEnabled = false;
  g.drawImage(m.offscreen, 0, 0);
  g.fillStyle = "#4fb3ff";
  for (const [, [x, y]] of state.avatars) {
    g.beginPath();
    g.arc(y + 0.5, x + 0.5, Math.max(0.35, 3 / cell), 0, 2 * Math.PI);
    g.fill();
  }
}

let drawQueued = false;
function redrawSoon() {
  if (drawQueued) return;
  drawQueued = true;
  requestAnimationFrame(() => { drawQueued = false; draw(); });
}

function setCell(x, y, value) {
  const m = state.map;
  if (!m || x < 0 || y < 0 || x >= m.xSize || y >= m.ySize) return;
  const index = x * m.ySize + y;
  if (value !== undefined) m.cells[index] = value;
  state.changes++;
  paintCell(m, index);
  redrawSoon();
}

// A cell's value as the console shows it ("mining" while mined), for people
// hovering and for the browser test.
state.cellAt = (x, y) => {
  const m = state.map;
  if (!m || x < 0 || y < 0 || x >= m.xSize || y >= m.ySize) return null;
  const index = x * m.ySize + y;
  return m.mining.has(index) ? "mining" : m.cells[index];
};

function applyEvent(kind, data) {
  const m = state.map;
  if (!m) return;
  if (kind === "mine") {
    m.mining.add(data.x * m.ySize + data.y);
    setCell(data.x, data.y);
  } else if (kind === "mined") {
    m.mining.delete(data.x * m.ySize + data.y);
    setCell(data.x, data.y, typeof data.value === "number" ? data.value : 0);
  } else if (kind === "fruit") {
    setCell(data.x, data.y, typeof data.value === "number" ? data.value : 1);
  } else if (kind === "step") {
    state.avatars.set(data.user_id, [data.x, data.y]);
    redrawSoon();
  } else if (kind === "leave") {
    state.avatars.delete(data.user_id);
    redrawSoon();
  } else if (kind === "resync") {
    reloadCells();
  }
}

async function reloadCells() {
  const m = state.map;
  if (!m) return;
  try {
    const answer = await call(state.paths.map, { map_id: m.id });
    if (state.map !== m) return;
    loadCells(m, answer.data || "");
    redrawSoon();
  } catch (e) {
    $("live-state").textContent = "map: " + e.message;
  }
}

// Server-Sent Events read with fetch, which (unlike EventSource) sends the
// bearer token. Blocks of "field: value" lines end with a blank line.
async function follow(m, lastEventId) {
  const controller = new AbortController();
  state.live = controller;
  let retryMs = 3000;
  try {
    const headers = { Authorization: "Bearer " + state.token };
    if (lastEventId) headers["Last-Event-ID"] = lastEventId;
    const res = await fetch(state.paths.map_events + "?map_id=" + m.id, { headers, signal: controller.signal });
    if (!res.ok || !res.body) throw new Error("HTTP " + res.status);
    $("live-state").textContent = "live";
    const reader = res.body.getReader();
    const decoder = new TextDecoder();
    let pending = "";
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      pending += decoder.decode(value, { stream: true });
      let end;
      while ((end = pending.indexOf("\n\n")) >= 0) {
        const block = pending.slice(0, end);
        pending = pending.slice(end + 2);
        let kind = "message", data = "";
        for (const line of block.split("\n")) {
          if (line.startsWith(":")) continue;
          const colon = line.indexOf(":");
          const field = colon < 0 ? line : line.slice(0, colon);
          const text = colon < 0 ? "" : line.slice(colon + 1).replace(/^ /, "");
          if (field === "event") kind = text;
          else if (field === "data") data += text;
          else if (field === "id") lastEventId = text;
          else if (field === "retry" && /^\d+$/.test(text)) retryMs = Number(text);
        }
        if (data) {
          try { applyEvent(kind, JSON.parse(data)); } catch (e) { /* a malformed event is skipped */ }
        } else if (kind === "resync") {
          applyEvent(kind, {});
        }
      }
    }
  } catch (e) {
    if (controller.signal.aborted) return;
    // No stream here: the map is read again every 3 s instead.
    $("live-state").textContent = "no live stream (" + e.message + "); reading the map every 3 s";
    if (!state.pollTimer) state.pollTimer = setInterval(reloadCells, 3000);
  }
  if (controller.signal.aborted || state.map !== m) return;
  $("live-state").textContent = "reconnecting";
  setTimeout(() => { if (state.map === m) follow(m, lastEventId); }, retryMs);
}

async function openMap(id) {
  show("map-view");
  $("map-title").textContent = "Map " + id;
  try {
    const answer = await call(state.paths.map, { map_id: id });
    const m = { id, name: answer.name, xSize: answer.x_size, ySize: answer.y_size,
                cells: new Uint8Array(answer.x_size * answer.y_size), mining: new Set() };
    m.offscreen = document.createElement("canvas");
    m.offscreen.width = m.ySize;
    m.offscreen.height = m.xSize;
    m.offscreenContext = m.offscreen.getContext("2d");
    m.image = m.offscreenContext.createImageData(m.ySize, m.xSize);
    loadCells(m, answer.data || "");
    state.map = m;
    state.changes = 0;
    state.avatars.clear();
    state.view = { zoom: 1, offsetX: 0, offsetY: 0 };
    $("map-title").textContent = m.name + " (" + m.xSize + " x " + m.ySize + ")";
    draw();
    follow(m, "");
  } catch (e) {
    say("Map " + id + ": " + e.message);
  }
}

function stopMap() {
  if (state.live) state.live.abort();
  state.live = null;
  clearInterval(state.pollTimer);
  state.pollTimer = 0;
  state.map = null;
}

function zoomAt(factor, px, py) {
  const v = state.view;
  const zoom = Math.min(64, Math.max(1, v.zoom * factor));
  const real = zoom / v.zoom;
  v.offsetX = px - (px - v.offsetX) * real;
  v.offsetY = py - (py - v.offsetY) * real;
  v.zoom = zoom;
  if (zoom === 1) { v.offsetX = 0; v.offsetY = 0; }
  draw();
}

function canvasPoint(event) {
  const canvas = $("map-canvas");
  const box = canvas.getBoundingClientRect();
  return [(event.clientX - box.left) * (canvas.width / box.width), (event.clientY - box.top) * (canvas.height / box.height)];
}

function wireCanvas() {
  const canvas = $("map-canvas");
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    const [px, py] = canvasPoint(event);
    zoomAt(event.deltaY < 0 ? 1.25 : 0.8, px, py);
  }, { passive: false });
  let drag = null;
  canvas.addEventListener("mousedown", (event) => { drag = canvasPoint(event); });
  window.addEventListener("mouseup", () => { drag = null; });
  canvas.addEventListener("mousemove", (event) => {
    const [px, py] = canvasPoint(event);
    const m = state.map;
    if (m) {
      const cell = (canvas.width / Math.max(m.xSize, m.ySize)) * state.view.zoom;
      const y = Math.floor((px - state.view.offsetX) / cell), x = Math.floor((py - state.view.offsetY) / cell);
      const value = state.cellAt(x, y);
      $("cell-info").textContent = value === null ? "" : "row " + x + ", column " + y + ": " +
        ({ 0: "dug out", 1: "soil", 2: "fruit", mining: "in mining" }[value] || "?");
    }
    if (drag) {
      state.view.offsetX += px - drag[0];
      state.view.offsetY += py - drag[1];
      drag = [px, py];
      draw();
    }
  });
  $("zoom-in").addEventListener("click", () => zoomAt(2, canvas.width / 2, canvas.height / 2));
  $("zoom-out").addEventListener("click", () => zoomAt(0.5, canvas.width / 2, canvas.height / 2));
  $("zoom-reset").addEventListener("click", () => zoomAt(1 / state.view.zoom, 0, 0));
}

// ---- A player -----------------------------------------------------------

async function showPlayer(id) {
  const list = $("player-record");
  list.replaceChildren();
  document.querySelector("#player-minings tbody").replaceChildren();
  try {
    const user = await call(state.paths.fetch_user, { user_id: id });
    const r = user.rewards || {};
    const rows = [["Id", user.id], ["Name", user.username || user.name], ["E-mail", user.email],
                  ["Developer", user.dev ? "yes" : "no"], ["State", user.state], ["Map", user.loc_map_id],
                  ["Joined", user.created_date], ["Last sign-in", user.last_login], ["Last online", user.last_online],
                  ["Last mined", user.last_mined], ["Jams", r.jam], ["Fruits", r.fruit], ["Aur coins", r.coin_aur],
                  ["Lucky coins", r.coin_lucky]];
    for (const [name, value] of rows) {
      const dt = document.createElement("dt");
      dt.textContent = name;
      const dd = document.createElement("dd");
      dd.textContent = value === undefined || value === "" ? "-" : String(value);
      list.append(dt, dd);
    }
    const minings = await call("/console/player", { user_id: id });
    const body = document.querySelector("#player-minings tbody");
    body.replaceChildren();
    for (const m of minings.minings) {
      const row = document.createElement("tr");
      for (const value of [m.map_id, m.x, m.y, m.state, m.seconds_left]) {
        const td = document.createElement("td");
        td.textContent = String(value);
        row.appendChild(td);
      }
      body.appendChild(row);
    }
  } catch (e) {
    say("Player " + id + ": " + e.message);
  }
}

// ---- Start --------------------------------------------------------------

async function start() {
  try {
    const res = await fetch("endpoints.json");
    state.paths = await res.json();
  } catch (e) {
    say("The console cannot read the server's endpoints: " + e.message);
    return;
  }
  $("sign-in-form").addEventListener("submit", signIn);
  $("sign-out").addEventListener("click", () => signOut("Signed out."));
  $("create-form").addEventListener("submit", createMap);
  $("seed-form").addEventListener("submit", seedMaps);
  $("player-form").addEventListener("submit", (event) => {
    event.preventDefault();
    location.hash = "#player/" + $("player-id").value;
  });
  wireCanvas();
  window.addEventListener("hashchange", route);
  route();
}

start();
