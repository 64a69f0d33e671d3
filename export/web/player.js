'use strict';
// The lecture's player: replays each board's Events onto a canvas as the
// program's renderer draws them, on the clock of the page's one sound track.

const PEN = 1, THICKPEN = 2, LINE = 3, CIRCLE = 4, ERASE = 6, POINTER = 7;
const THICKLINE = 9, THICKCIRCLE = 13, IMAGE = 14;
const DOWN = 1, DRAG = 2, UP = 3;

// The program's reading of a board, which the page keeps a copy of:
// tests/data/eventpairs.json holds both to the same answers.
function isThick(kind) {
  return kind === THICKPEN || kind === THICKLINE || kind === THICKCIRCLE;
}

// For each Event the index of the earlier one it joins, or -1: a stroke
// point the nearest placed or dragged point before it, a line end or an erase
// corner the nearest placed point, a circle centre the Event just before it,
// which holds the radius. Found once instead of on every replay.
function partnersOf(kinds, phases) {
  const n = kinds.length;
  const partner = new Int32Array(n).fill(-1);
  let lastDown = -1, lastDownOrDrag = -1;
  for (let i = 0; i < n; ++i) {
    const kind = kinds[i], phase = phases[i];
    if (phase === DRAG && (kind === PEN || kind === THICKPEN)) partner[i] = lastDownOrDrag;
    else if (phase === DOWN && (kind === LINE || kind === THICKLINE || kind === ERASE)) partner[i] = lastDown;
    else if (phase === DOWN && (kind === CIRCLE || kind === THICKCIRCLE)) partner[i] = i - 1;
    if (phase === DOWN) lastDown = lastDownOrDrag = i;
    else if (phase === DRAG) lastDownOrDrag = i;
  }
  return partner;
}

// Loaded alone, as node's check of the rules loads it, the page does not play.
if (typeof module === 'object') module.exports = { isThick, partnersOf };
else (function () {
  const data = JSON.parse(document.getElementById('lecture').textContent);

  const FPS = data.framesPerSecond;
  const BOARD_W = data.boardWidth;
  const BOARD_H = data.boardHeight;
  const TOTAL_FRAMES = Math.max(1, data.frames);
  const LENGTH = TOTAL_FRAMES / FPS;
  const SOUND_DELAY = data.soundDelay || 0;
  const SKIP_SECONDS = 5;
  const STAGE_MARGIN = 8;  // CSS pixels around the board

  // Snapshots of the board every so many Events, so that a seek replays at
  // most that many; their number is held to a memory budget.
  const SNAPSHOT_BUDGET_BYTES = 192 * 1024 * 1024;
  const MIN_SNAPSHOT_SPACING = 1000;
  const MAX_PATH_SEGMENTS = 2000;
  const BUILD_SLICE_MS = 8;

  const colours = data.palette.map((c) => `rgb(${c[0]},${c[1]},${c[2]})`);
  const penWidths = data.penWidths;

  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), surface = $('surface'), boardCanvas = $('board'), pointerCanvas = $('pointer');
  const audio = $('sound'), playButton = $('play'), bar = $('bar'), played = $('played'), head = $('head');
  const timeText = $('time'), message = $('message');

  // --- The lecture's data.

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // Each board's Events are read when first wanted: the board on show at
  // once, the others as their snapshots are built, after the first picture.
  const boards = [];
  {
    let offset = 0;
    for (const info of data.boards) {
      boards.push({ start: info.start, chunks: info.chunks, count: info.events, offset, bytes: info.bytes, read: false });
      offset += info.bytes;
    }
  }

  // The bytes [from, from + length) of the Events, decoded from only the
  // base64 that holds them.
  function eventBytes(from, length) {
    const first = Math.floor(from / 3) * 4;
    const last = Math.ceil((from + length) / 3) * 4;
    const bytes = bytesOf(data.events.slice(first, last));
    const skip = from - (first / 4) * 3;
    return bytes.subarray(skip, skip + length);
  }

  function readBoard(bd) {
    if (bd.read) return bd;
    const bytes = eventBytes(bd.offset, bd.bytes);
    let at = 0;
    // Base-128 numbers can pass 32 bits: kept in doubles, exact to 2^53.
    const unsigned = () => {
      let v = 0, scale = 1, b;
      do {
        b = at < bytes.length ? bytes[at++] : 0;
        v += (b & 0x7f) * scale;
        scale *= 128;
      } while (b & 0x80);
      return v;
    };
    const signed = () => {
      const u = unsigned();
      return u % 2 ? -(u - 1) / 2 - 1 : u / 2;
    };
    {
      const n = bd.count;
      Object.assign(bd, {
        x: new Int32Array(n), y: new Int32Array(n), frame: new Int32Array(n), color: new Int32Array(n),
        kind: new Uint8Array(n), phase: new Uint8Array(n),
        width: new Int32Array(n), height: new Int32Array(n), picture: new Int32Array(n).fill(-1),
        pointerAfter: new Int32Array(n).fill(-1),
      });
      let frame = 0, colour = 1, x = 0, y = 0;
      let pointer = -1;
      for (let i = 0; i < n; ++i) {
        const headByte = at < bytes.length ? bytes[at++] : 0;
        const kind = headByte & 15, phase = (headByte >> 4) & 3;
        if (headByte & 0x40) frame += signed();
        if (headByte & 0x80) colour = signed();
        x += signed();
        y += signed();
        bd.x[i] = x; bd.y[i] = y; bd.frame[i] = frame; bd.color[i] = colour;
        bd.kind[i] = kind; bd.phase[i] = phase;
        if (kind === IMAGE && phase === DOWN) {
          bd.width[i] = signed();
          bd.height[i] = signed();
          bd.picture[i] = unsigned() - 1;
        }
        // The arrow shows at the pointer's last point until the pointer is let
        // go or anything else is drawn.
        if ((phase === DOWN && kind !== IMAGE) || phase === DRAG) pointer = kind === POINTER ? i : -1;
        else if (phase === UP && kind === POINTER) pointer = -1;
        bd.pointerAfter[i] = pointer;
      }
      bd.partner = partnersOf(bd.kind, bd.phase);
      // Frames never go down, but in a damaged file.
      bd.ordered = bd.frame.every((f, i) => i === 0 || f >= bd.frame[i - 1]);
      bd.read = true;
    }
    return bd;
  }

  const board = (b) => readBoard(boards[b]);

  // Pictures are decoded when first asked for; until all are, no snapshot is
  // kept, so none holds a picture's stand-in.
  const pictures = data.pictures.map(() => null);
  function pictureImage(k) {
    if (!pictures[k]) {
      const img = new Image();
      img.src = data.pictures[k];
      pictures[k] = { img, decoded: img.decode().catch(() => null) };
    }
    return pictures[k];
  }
  function picturesOf(b) {
    const bd = board(b);
    const found = new Set();
    for (let i = 0; i < bd.count; ++i) if (bd.picture[i] >= 0 && bd.picture[i] < pictures.length) found.add(bd.picture[i]);
    return Promise.all([...found].map((k) => pictureImage(k).decoded));
  }
  let picturesReady = false;

  // --- Drawing, as the renderer maps and draws: 32-bit products, each
  // division truncating toward zero.

  let W = 0, H = 0, penScale = 1;
  const mapX = (x) => Math.trunc(Math.imul(x, W) / BOARD_W);
  const mapY = (y) => Math.trunc(Math.imul(y, H) / BOARD_H);

  function painter(canvas) {
    return { canvas, ctx: null, key: -1, segments: 0, offset: 0.5 };
  }

  function resetContext(p) {
    p.ctx = p.canvas.getContext('2d', { alpha: false });
    p.ctx.lineCap = 'round';
    p.ctx.lineJoin = 'round';
    p.ctx.imageSmoothingEnabled = false;
    p.key = -1;
    clearWhite(p);
  }

  function clearWhite(p) {
    p.ctx.fillStyle = '#fff';
    p.ctx.fillRect(0, 0, W, H);
  }

  function flush(p) {
    if (p.key < 0) return;
    p.ctx.stroke();
    p.key = -1;
    p.segments = 0;
  }

  function selectPen(p, widthClass, colour) {
    const width = penWidths[widthClass] * penScale;
    p.ctx.strokeStyle = colours[colour];
    p.ctx.lineWidth = width;
    // Where the program's aliased lines fall: an odd width is centred on the
    // pixel a point maps to, an even one on that pixel's top-left corner.
    p.offset = width % 2 ? 0.5 : 0;
  }

  function segment(p, bd, from, to, widthClass, colour) {
    const x1 = mapX(bd.x[from]), y1 = mapY(bd.y[from]);
    const x2 = mapX(bd.x[to]), y2 = mapY(bd.y[to]);
    // A line of no length draws nothing there either.
    if (x1 === x2 && y1 === y2) return;
    const key = widthClass * colours.length + colour;
    if (p.key !== key || p.segments >= MAX_PATH_SEGMENTS) {
      flush(p);
      p.key = key;
      selectPen(p, widthClass, colour);
      p.ctx.beginPath();
    }
    p.ctx.moveTo(x1 + p.offset, y1 + p.offset);
    p.ctx.lineTo(x2 + p.offset, y2 + p.offset);
    ++p.segments;
  }

  function circle(p, bd, radius, i, widthClass, colour) {
    flush(p);
    const cx = bd.x[i], cy = bd.y[i];
    const r = (bd.x[radius] - cx) | 0;
    const l0 = mapX((cx - r) | 0), t0 = mapY((cy - r) | 0);
    const r0 = mapX((cx + r) | 0), b0 = mapY((cy + r) | 0);
    // The box excludes its right and bottom edges, as the renderer's does.
    const l = Math.min(l0, r0), t = Math.min(t0, b0);
    const w = Math.max(Math.abs(r0 - l0) - 1, 0), h = Math.max(Math.abs(b0 - t0) - 1, 0);
    selectPen(p, widthClass, colour);
    p.ctx.beginPath();
    // Outlines are centred on the box's edges, whatever the pen's width.
    p.ctx.ellipse(l + w / 2, t + h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
    p.ctx.stroke();
  }

  function fillWhite(p, x, y, w, h) {
    if (w <= 0 || h <= 0) return;
    p.ctx.fillStyle = '#fff';
    p.ctx.fillRect(x, y, w, h);
  }

  function erase(p, bd, a, b) {
    flush(p);
    const left = Math.min(bd.x[a], bd.x[b]), right = Math.max(bd.x[a], bd.x[b]);
    const top = Math.min(bd.y[a], bd.y[b]), bottom = Math.max(bd.y[a], bd.y[b]);
    fillWhite(p, mapX(left), mapY(top), mapX((right - left) | 0), mapY((bottom - top) | 0));
  }

  function picture(p, bd, i) {
    flush(p);
    const x = mapX(bd.x[i]), y = mapY(bd.y[i]);
    const w = mapX(bd.width[i]), h = mapY(bd.height[i]);
    const img = bd.picture[i] >= 0 && bd.picture[i] < pictures.length ? pictureImage(bd.picture[i]).img : null;
    if (img && img.complete && img.naturalWidth > 0) {
      if (w > 0 && h > 0) p.ctx.drawImage(img, x, y, w, h);
      return;
    }
    // A picture that cannot be shown still holds its place: a frame and a cross.
    const right = x + w - 1, bottom = y + h - 1;
    fillWhite(p, x, y, w, h);
    selectPen(p, 0, 1);
    p.ctx.beginPath();
    const o = p.offset;
    p.ctx.moveTo(x + o, y + o);
    for (const [cx, cy] of [[right, y], [right, bottom], [x, bottom], [x, y], [right, bottom]]) p.ctx.lineTo(cx + o, cy + o);
    p.ctx.moveTo(x + o, bottom + o);
    p.ctx.lineTo(right + o, y + o);
    p.ctx.stroke();
  }

  function drawEvent(p, bd, i) {
    const kind = bd.kind[i], phase = bd.phase[i], colour = bd.color[i];
    // The pointer draws nothing on the board: the arrow has its own layer.
    if (kind === POINTER) return;
    // A colour outside the palette names no pen.
    if (colour < 0 || colour >= colours.length) return;
    const j = bd.partner[i], widthClass = isThick(kind) ? 2 : 1;
    if (phase === DRAG) {
      if ((kind === PEN || kind === THICKPEN) && j >= 0) segment(p, bd, j, i, widthClass, colour);
      return;
    }
    if (phase !== DOWN) return;
    switch (kind) {
      case IMAGE: picture(p, bd, i); break;
      case ERASE: if (j >= 0) erase(p, bd, j, i); break;
      case CIRCLE: case THICKCIRCLE: if (j >= 0) circle(p, bd, j, i, widthClass, colour); break;
      case LINE: case THICKLINE: if (j >= 0) segment(p, bd, j, i, widthClass, colour); break;
      default: break;
    }
  }

  // --- Snapshots: per board, sorted by the number of Events they hold.

  let spacing = MIN_SNAPSHOT_SPACING;
  let snapshots = boards.map(() => []);

  function snapshotAtMost(b, count) {
    const list = snapshots[b];
    let low = 0, high = list.length - 1, found = null;
    while (low <= high) {
      const mid = (low + high) >> 1;
      if (list[mid].count <= count) { found = list[mid]; low = mid + 1; } else high = mid - 1;
    }
    return found;
  }

  function keepSnapshot(p, b, count) {
    const list = snapshots[b];
    if (list.some((s) => s.count === count)) return;
    flush(p);
    const canvas = document.createElement('canvas');
    canvas.width = W;
    canvas.height = H;
    canvas.getContext('2d', { alpha: false }).drawImage(p.canvas, 0, 0);
    list.push({ count, canvas });
    list.sort((a, c) => a.count - c.count);
  }

  // Draws Events [from, to) of board b, keeping a snapshot at every multiple of the spacing.
  function drawEvents(p, b, from, to) {
    const bd = board(b);
    let i = from;
    while (i < to) {
      const stop = Math.min(to, (Math.floor(i / spacing) + 1) * spacing);
      for (; i < stop; ++i) drawEvent(p, bd, i);
      if (i % spacing === 0 && picturesReady) keepSnapshot(p, b, i);
    }
    flush(p);
  }

  function blit(p, snapshot) {
    p.ctx.drawImage(snapshot.canvas, 0, 0);
  }

  // The visible board: which board and how many of its Events it shows.
  const screen = painter(boardCanvas);
  let shown = null;

  function showEvents(b, count) {
    if (shown && shown.board === b && shown.count === count) return;
    const snapshot = snapshotAtMost(b, count);
    let from;
    if (shown && shown.board === b && shown.count <= count && (!snapshot || snapshot.count <= shown.count)) {
      from = shown.count;
    } else if (snapshot) {
      blit(screen, snapshot);
      from = snapshot.count;
    } else {
      clearWhite(screen);
      from = 0;
    }
    drawEvents(screen, b, from, count);
    shown = { board: b, count };
    showPointer(b, count);
  }

  function showPointer(b, count) {
    const ctx = pointerCanvas.getContext('2d');
    ctx.clearRect(0, 0, W, H);
    const bd = board(b);
    const i = count > 0 ? bd.pointerAfter[count - 1] : -1;
    pointerCanvas.dataset.at = '';
    if (i < 0) return;
    const px = mapX(bd.x[i]), py = mapY(bd.y[i]);
    if (px < 0 || px >= W || py < 0 || py >= H) return;
    pointerCanvas.dataset.at = `${px},${py}`;
    // An arrow with its tip on the point, as the lecturer's cursor showed it.
    const s = 1.2 * penScale;
    const shape = [[0, 0], [0, 17], [4, 13], [7, 20], [10, 19], [7, 12], [12, 12]];
    ctx.beginPath();
    shape.forEach(([x, y], k) => (k ? ctx.lineTo : ctx.moveTo).call(ctx, px + x * s, py + y * s));
    ctx.closePath();
    ctx.fillStyle = '#fff';
    ctx.strokeStyle = '#000';
    ctx.lineWidth = penScale;
    ctx.fill();
    ctx.stroke();
  }

  // Fills in every board's snapshots in short slices, so that the first seek
  // anywhere is as quick as the later ones.
  const builder = { painter: painter(document.createElement('canvas')), board: 0, count: 0, timer: 0 };

  function restartBuilder() {
    clearTimeout(builder.timer);
    builder.painter.canvas.width = W;
    builder.painter.canvas.height = H;
    resetContext(builder.painter);
    builder.board = 0;
    builder.count = 0;
    stage.dataset.snapshots = 'building';
    if (picturesReady) builder.timer = setTimeout(buildSlice, 0);
  }

  function buildSlice() {
    const start = performance.now();
    while (performance.now() - start < BUILD_SLICE_MS) {
      if (builder.board >= boards.length) {
        stage.dataset.snapshots = 'ready';
        return;
      }
      const bd = board(builder.board);
      if (builder.count >= bd.count) {
        ++builder.board;
        builder.count = 0;
        clearWhite(builder.painter);
        continue;
      }
      const to = Math.min(bd.count, (Math.floor(builder.count / spacing) + 1) * spacing);
      drawEvents(builder.painter, builder.board, builder.count, to);
      builder.count = to;
    }
    builder.timer = setTimeout(buildSlice, 0);
  }

  // --- Size: the board as large as the stage allows, in device pixels.

  function layout() {
    const rect = stage.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const room = { width: rect.width - 2 * STAGE_MARGIN, height: rect.height - 2 * STAGE_MARGIN };
    const cssW = Math.max(1, Math.min(room.width, (room.height * BOARD_W) / BOARD_H));
    const w = Math.max(1, Math.floor(cssW * dpr));
    const h = Math.max(1, Math.floor((w * BOARD_H) / BOARD_W));
    surface.style.left = `${Math.floor((rect.width - w / dpr) / 2)}px`;
    surface.style.top = `${Math.floor((rect.height - h / dpr) / 2)}px`;
    for (const c of [boardCanvas, pointerCanvas]) {
      c.style.width = `${w / dpr}px`;
      c.style.height = `${h / dpr}px`;
    }
    if (w === W && h === H && Math.max(1, Math.round(dpr)) === penScale) return false;
    W = w;
    H = h;
    penScale = Math.max(1, Math.round(dpr));
    for (const c of [boardCanvas, pointerCanvas]) {
      c.width = W;
      c.height = H;
    }
    const totalEvents = boards.reduce((n, bd) => n + bd.count, 0);
    const most = Math.max(4, Math.floor(SNAPSHOT_BUDGET_BYTES / (W * H * 4)));
    spacing = Math.max(MIN_SNAPSHOT_SPACING, Math.ceil(totalEvents / most));
    snapshots = boards.map(() => []);
    resetContext(screen);
    shown = null;
    restartBuilder();
    return true;
  }

  // --- The clock: the sound's position, less the encoder's delay in front of it.

  let wanted = 0;  // seconds, while the sound is not playing
  const clamp = (t) => Math.min(LENGTH, Math.max(0, t));
  const now = () => (audio.paused ? wanted : clamp(audio.currentTime - SOUND_DELAY));
  // The pause after a board belongs to it, and a moment to the frame it falls in.
  const frameAt = (t) => Math.min(TOTAL_FRAMES - 1, Math.max(0, Math.floor(t * FPS + 1e-6)));

  function boardAt(frame) {
    let low = 0, high = boards.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (boards[mid].start <= frame) low = mid; else high = mid - 1;
    }
    return low;
  }

  // Events drawn by board frame p: those before the first stamped later.
  function eventsBy(bd, p) {
    if (!bd.ordered) {
      let i = 0;
      while (i < bd.count && bd.frame[i] <= p) ++i;
      return i;
    }
    let low = 0, high = bd.count;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (bd.frame[mid] <= p) low = mid + 1; else high = mid;
    }
    return low;
  }

  let soundLoaded = false, playWhenLoaded = false;

  function seek(t) {
    wanted = clamp(t);
    if (soundLoaded) audio.currentTime = wanted + SOUND_DELAY;
    render();
    remember();
    updateSession();
  }

  const skip = (seconds) => seek(now() + seconds);

  function play() {
    if (!soundLoaded) {
      // Read now if it can be, so that the sound starts within the click that asked for it.
      if (document.readyState === 'loading') {
        playWhenLoaded = true;
        render();
        return;
      }
      loadSound();
    }
    if (now() >= LENGTH - 0.5 / FPS) seek(0);
    closeOffer();
    audio.play().catch((e) => say(`The sound cannot play here (${e.message}).`));
  }

  // The picture stops where the sound did, at once: the last one drawn while
  // playing may be a frame behind.
  function pause() {
    playWhenLoaded = false;
    audio.pause();
    if (soundLoaded) wanted = clamp(audio.currentTime - SOUND_DELAY);
    render();
  }

  function toggle() {
    if (audio.paused && !playWhenLoaded) play(); else pause();
  }

  function say(text) {
    message.textContent = text;
  }

  // --- What the page shows at the moment.

  const pad = (n) => String(n).padStart(2, '0');
  function clockText(t) {
    const s = Math.floor(t + 1e-6);
    return `${Math.floor(s / 3600)}:${pad(Math.floor(s / 60) % 60)}:${pad(s % 60)}`;
  }
  // 12:34, or 1:02:03 past the hour.
  function shortClock(t) {
    const s = Math.floor(t + 1e-6);
    return s >= 3600 ? clockText(t) : `${Math.floor(s / 60)}:${pad(s % 60)}`;
  }

  // The layout that puts the controls under the board has room for less.
  const narrow = window.matchMedia('(max-width: 700px)');
  narrow.addEventListener('change', () => render());

  let listed = -1;
  const boardButtons = [];
  const boardList = $('boardlist');

  // Scrolls the list, and only the list, so that the entry is inside it.
  function keepInView(entry) {
    const box = boardList.getBoundingClientRect(), at = entry.getBoundingClientRect();
    if (box.height <= 0) return;
    if (at.top < box.top) boardList.scrollTop -= box.top - at.top + 4;
    else if (at.bottom > box.bottom) boardList.scrollTop += at.bottom - box.bottom + 4;
  }

  function render() {
    // The sound's clock as this picture was drawn from it.
    boardCanvas.dataset.clock = audio.currentTime.toFixed(6);
    let t = now();
    if (!audio.paused && t >= LENGTH) {
      audio.pause();
      wanted = t = LENGTH;
    }
    const frame = frameAt(t);
    const b = boardAt(frame);
    const bd = board(b);
    const p = frame - bd.start;
    const local = Math.min(p, bd.chunks);
    showEvents(b, eventsBy(bd, local));
    boardCanvas.dataset.board = b;
    boardCanvas.dataset.frame = local;

    const share = `${((100 * t) / LENGTH).toFixed(3)}%`;
    played.style.width = share;
    head.style.left = share;
    bar.setAttribute('aria-valuenow', t.toFixed(3));
    bar.setAttribute('aria-valuetext', clockText(t));
    const clock = narrow.matches ? shortClock : clockText;
    timeText.textContent = `${clock(t)} / ${clock(LENGTH)}`;
    const playing = !audio.paused || playWhenLoaded;
    playButton.textContent = playing ? 'Pause' : 'Play';
    playButton.setAttribute('aria-label', playButton.textContent);
    if (listed !== b) {
      if (boardButtons[listed]) boardButtons[listed].removeAttribute('aria-current');
      boardButtons[b].setAttribute('aria-current', 'true');
      keepInView(boardButtons[b]);
      listed = b;
    }
  }

  let looping = false;
  function loop() {
    render();
    if (audio.paused) looping = false;
    else requestAnimationFrame(loop);
  }
  function startLoop() {
    if (looping) return;
    looping = true;
    requestAnimationFrame(loop);
  }

  // --- Controls.

  const boardStartTime = (b) => boards[b].start / FPS;
  const currentBoard = () => boardAt(frameAt(now()));
  const previousBoard = () => seek(boardStartTime(Math.max(0, currentBoard() - 1)));
  function nextBoard() {
    const b = currentBoard();
    seek(b + 1 < boards.length ? boardStartTime(b + 1) : LENGTH);
  }

  function buildBoardControls() {
    const list = $('boards'), markers = $('markers');
    boards.forEach((bd, b) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      const name = document.createElement('span');
      name.textContent = `Board ${b + 1}`;
      const at = document.createElement('span');
      at.textContent = clockText(boardStartTime(b));
      button.append(name, at);
      button.setAttribute('aria-label', `Board ${b + 1}, at ${clockText(boardStartTime(b))}`);
      button.addEventListener('click', () => seek(boardStartTime(b)));
      item.append(button);
      list.append(item);
      boardButtons.push(button);

      const marker = document.createElement('button');
      marker.type = 'button';
      marker.className = 'marker';
      marker.title = `Board ${b + 1}`;
      marker.setAttribute('aria-label', `Board ${b + 1}`);
      // The list holds the same boards for the keyboard, without a Tab stop per marker.
      marker.tabIndex = -1;
      marker.style.left = `${((100 * boardStartTime(b)) / LENGTH).toFixed(3)}%`;
      marker.addEventListener('pointerdown', (e) => e.stopPropagation());
      marker.addEventListener('click', () => seek(boardStartTime(b)));
      markers.append(marker);
    });
  }

  // The moment under a pointer on the bar, and where on the bar that is.
  function barPoint(e) {
    const rect = bar.getBoundingClientRect();
    const x = Math.min(rect.width, Math.max(0, e.clientX - rect.left));
    return { x, t: rect.width > 0 ? (x / rect.width) * LENGTH : 0, rect };
  }

  const tip = $('tip');
  function showTip(e) {
    const { x, t, rect } = barPoint(e);
    tip.textContent = `${shortClock(t)} \u00b7 Board ${boardAt(frameAt(t)) + 1}`;
    tip.hidden = false;
    // Kept on the screen at either end of the bar.
    const half = tip.offsetWidth / 2;
    const left = Math.min(Math.max(x, half - rect.left + 2), window.innerWidth - rect.left - half - 2);
    tip.style.left = `${left}px`;
  }

  bar.addEventListener('pointerdown', (e) => {
    bar.setPointerCapture(e.pointerId);
    seek(barPoint(e).t);
    showTip(e);
  });
  bar.addEventListener('pointermove', (e) => {
    if (bar.hasPointerCapture(e.pointerId)) seek(barPoint(e).t);
    if (e.pointerType === 'mouse' || bar.hasPointerCapture(e.pointerId)) showTip(e);
  });
  for (const type of ['pointerup', 'pointercancel']) {
    bar.addEventListener(type, (e) => {
      if (e.pointerType !== 'mouse') tip.hidden = true;
    });
  }
  bar.addEventListener('pointerleave', (e) => {
    if (!bar.hasPointerCapture(e.pointerId)) tip.hidden = true;
  });

  playButton.addEventListener('click', toggle);
  $('back').addEventListener('click', () => skip(-SKIP_SECONDS));
  $('forward').addEventListener('click', () => skip(SKIP_SECONDS));

  // Speeds: every one a button on a wide screen, one button stepping through them on a narrow one.
  const RATES = [0.75, 1, 1.25, 1.5, 2];
  const speedButton = $('speed');
  function setRate(rate) {
    // The default too: it is what loading the sound sets the rate to.
    audio.defaultPlaybackRate = rate;
    audio.playbackRate = rate;
    for (const button of document.querySelectorAll('#speeds button'))
      button.setAttribute('aria-pressed', String(Number(button.dataset.rate) === rate));
    speedButton.textContent = `${rate}x`;
    speedButton.setAttribute('aria-label', `Speed ${rate}x`);
    updateSession();
  }
  function stepRate(by) {
    const at = RATES.indexOf(audio.playbackRate);
    const next = at < 0 ? RATES.indexOf(1) : at + by;
    setRate(RATES[Math.min(RATES.length - 1, Math.max(0, next))]);
  }
  for (const button of document.querySelectorAll('#speeds button'))
    button.addEventListener('click', () => setRate(Number(button.dataset.rate)));
  speedButton.addEventListener('click', () => {
    const at = RATES.indexOf(audio.playbackRate);
    setRate(RATES[(at + 1) % RATES.length]);
  });

  // Sound: mute, and the volume in tenths from the keys.
  const muteButton = $('mute'), volume = $('volume');
  // Shown at once, not on the sound's later news of the change.
  function showSound() {
    muteButton.setAttribute('aria-pressed', String(audio.muted));
    volume.value = String(audio.volume);
    volume.setAttribute('aria-valuetext', `${Math.round(audio.volume * 100)}%`);
  }
  function setVolume(v) {
    audio.volume = Math.round(Math.min(1, Math.max(0, v)) * 100) / 100;
    if (audio.volume > 0) audio.muted = false;
    showSound();
  }
  function toggleMute() {
    audio.muted = !audio.muted;
    showSound();
  }
  muteButton.addEventListener('click', toggleMute);
  volume.addEventListener('input', () => setVolume(Number(volume.value)));
  audio.addEventListener('volumechange', showSound);

  // Full screen: the whole page, controls and all.
  const fullscreenButton = $('fullscreen');
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => null);
      return;
    }
    const page = document.documentElement;
    const request = page.requestFullscreen || page.webkitRequestFullscreen;
    if (!request) {
      say('This browser cannot show the page full screen.');
      return;
    }
    Promise.resolve(request.call(page)).catch(() => say('The browser did not let the page go full screen.'));
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  // A phone that shows only videos full screen gets no button that cannot work.
  if (document.fullscreenEnabled === false && !document.webkitFullscreenEnabled) fullscreenButton.hidden = true;
  document.addEventListener('fullscreenchange', () => {
    const on = Boolean(document.fullscreenElement);
    fullscreenButton.setAttribute('aria-label', on ? 'Leave fullscreen' : 'Fullscreen');
  });

  document.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    switch (e.key) {
      case ' ': toggle(); break;
      case 'ArrowLeft': skip(-SKIP_SECONDS); break;
      case 'ArrowRight': skip(SKIP_SECONDS); break;
      case 'ArrowUp': setVolume(audio.volume + 0.1); break;
      case 'ArrowDown': setVolume(audio.volume - 0.1); break;
      case 'Home': seek(0); break;
      case 'End': seek(LENGTH); break;
      case 'PageUp': previousBoard(); break;
      case 'PageDown': nextBoard(); break;
      case '<': stepRate(-1); break;
      case '>': stepRate(1); break;
      case 'f': case 'F': toggleFullscreen(); break;
      case 'm': case 'M': toggleMute(); break;
      default: return;
    }
    e.preventDefault();
  });

  // The media keys and the lock screen's controls.
  const session = navigator.mediaSession;
  function updateSession() {
    if (!session) return;
    session.playbackState = audio.paused && !playWhenLoaded ? 'paused' : 'playing';
    try {
      session.setPositionState({ duration: LENGTH, playbackRate: audio.playbackRate, position: now() });
    } catch {
      // Not every browser takes a position.
    }
  }
  if (session) {
    try {
      session.metadata = new MediaMetadata({ title: data.title || document.title });
    } catch {
      // A browser without metadata still takes the actions.
    }
    const actions = {
      play, pause,
      stop: () => { pause(); seek(0); },
      seekbackward: (d) => skip(-(d.seekOffset || SKIP_SECONDS)),
      seekforward: (d) => skip(d.seekOffset || SKIP_SECONDS),
      seekto: (d) => seek(d.seekTime),
      previoustrack: previousBoard,
      nexttrack: nextBoard,
    };
    for (const [action, handler] of Object.entries(actions)) {
      try {
        session.setActionHandler(action, handler);
      } catch {
        // An action this browser does not know.
      }
    }
  }

  // --- The place in the lecture, kept in this browser for the next visit
  // and offered then, not forced.

  const placeKey = data.key ? `mirvane.place.${data.key}` : null;
  const offer = $('resume'), offerButton = $('resumeat');
  let offered = null, lastKept = 0;

  function storage() {
    try {
      return window.localStorage;
    } catch {
      return null;
    }
  }

  function remember(force = false) {
    if (!placeKey || !storage()) return;
    const t = now();
    // The offer stands until the viewer goes elsewhere.
    if (offered !== null) {
      if (Math.abs(t - startedAt) < 1e-3) return;
      closeOffer();
    }
    const at = performance.now();
    if (!force && !audio.paused && at - lastKept < 1000) return;
    lastKept = at;
    try {
      storage().setItem(placeKey, JSON.stringify({ t: Math.round(t * 10) / 10 }));
    } catch {
      // A full or refused store keeps no place.
    }
  }

  function closeOffer() {
    offered = null;
    offer.hidden = true;
  }

  function offerPlace() {
    if (!placeKey || !storage()) return;
    let t = null;
    try {
      t = JSON.parse(storage().getItem(placeKey) || 'null')?.t;
    } catch {
      t = null;
    }
    if (typeof t !== 'number' || !(t >= 2 && t <= LENGTH - 2)) return;
    offered = t;
    offerButton.textContent = `Resume at ${shortClock(t)}?`;
    offerButton.setAttribute('aria-label', offerButton.textContent);
    offer.hidden = false;
  }
  offerButton.addEventListener('click', () => {
    const t = offered;
    closeOffer();
    if (t !== null) seek(t);
  });
  $('resumeno').addEventListener('click', closeOffer);

  // While paused, a click on something drawn goes to the moment it was drawn.
  function distanceToSegment(px, py, x1, y1, x2, y2) {
    const dx = x2 - x1, dy = y2 - y1;
    const len = dx * dx + dy * dy;
    const k = len > 0 ? Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / len)) : 0;
    return Math.hypot(px - (x1 + k * dx), py - (y1 + k * dy));
  }

  function eventAt(px, py) {
    if (!shown) return -1;
    const bd = board(shown.board);
    const inside = (x, y, w, h) => px >= x && px < x + w && py >= y && py < y + h;
    const reach = (kind) => (penWidths[isThick(kind) ? 2 : 1] * penScale) / 2 + 3 * penScale;
    for (let i = shown.count - 1; i >= 0; --i) {
      const kind = bd.kind[i], phase = bd.phase[i], j = bd.partner[i];
      if (phase === DOWN && kind === ERASE && j >= 0) {
        const left = Math.min(bd.x[i], bd.x[j]), top = Math.min(bd.y[i], bd.y[j]);
        const right = Math.max(bd.x[i], bd.x[j]), bottom = Math.max(bd.y[i], bd.y[j]);
        if (inside(mapX(left), mapY(top), mapX(right - left), mapY(bottom - top))) return -1;
      } else if (phase === DOWN && kind === IMAGE) {
        if (inside(mapX(bd.x[i]), mapY(bd.y[i]), mapX(bd.width[i]), mapY(bd.height[i]))) return i;
      } else if (j >= 0 && (kind === PEN || kind === THICKPEN || kind === LINE || kind === THICKLINE)) {
        const d = distanceToSegment(px, py, mapX(bd.x[j]), mapY(bd.y[j]), mapX(bd.x[i]), mapY(bd.y[i]));
        if (d <= reach(kind)) return i;
      } else if (j >= 0 && (kind === CIRCLE || kind === THICKCIRCLE)) {
        const r = Math.abs(bd.x[j] - bd.x[i]);
        const cx = mapX(bd.x[i]), cy = mapY(bd.y[i]);
        const rx = Math.max(1, mapX(r)), ry = Math.max(1, mapY(r));
        const d = Math.hypot((px - cx) / rx, (py - cy) / ry);
        if (Math.abs(d - 1) * Math.min(rx, ry) <= reach(kind)) return i;
      }
    }
    return -1;
  }

  boardCanvas.addEventListener('click', (e) => {
    if (!audio.paused || !shown) return;
    const scale = W / boardCanvas.getBoundingClientRect().width;
    const i = eventAt(e.offsetX * scale, e.offsetY * scale);
    if (i >= 0) seek((boards[shown.board].start + boards[shown.board].frame[i]) / FPS);
  });

  audio.addEventListener('play', () => {
    startLoop();
    updateSession();
  });
  audio.addEventListener('pause', () => {
    wanted = clamp(audio.currentTime - SOUND_DELAY);
    render();
    remember(true);
    updateSession();
  });
  audio.addEventListener('timeupdate', () => remember());
  audio.addEventListener('seeked', render);
  audio.addEventListener('ratechange', updateSession);
  audio.addEventListener('error', () => say('The sound of this lecture cannot be played in this browser.'));
  window.addEventListener('pagehide', () => remember(true));

  function hashTime() {
    const m = /^#t=(\d+(?:\.\d*)?)$/.exec(location.hash);
    return m ? Number(m[1]) : null;
  }
  window.addEventListener('hashchange', () => {
    const t = hashTime();
    if (t !== null) seek(t);
  });

  // --- Start: the board of the first moment first, with its pictures; then
  // the sound from its block once the page has read it, the other pictures,
  // and the snapshots of every board.

  function loadSound() {
    if (soundLoaded) return;
    const block = $('mp3');
    const text = block.textContent.trim();
    const bytes = typeof Uint8Array.fromBase64 === 'function' ? Uint8Array.fromBase64(text) : bytesOf(text);
    block.textContent = '';
    audio.src = URL.createObjectURL(new Blob([bytes], { type: 'audio/mpeg' }));
    // Set before the sound has loaded, the position is where it starts.
    audio.currentTime = wanted + SOUND_DELAY;
    soundLoaded = true;
  }

  audio.addEventListener('loadedmetadata', () => {
    if (audio.paused && Math.abs(audio.currentTime - (wanted + SOUND_DELAY)) > 1e-6) audio.currentTime = wanted + SOUND_DELAY;
  });

  const afterParse = () => new Promise((resolve) => {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', resolve, { once: true });
    else resolve();
  });
  // A turn of the event loop in which the browser may paint.
  const afterPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  let startedAt = 0;
  async function start() {
    document.documentElement.style.setProperty('--aspect', String(BOARD_H / BOARD_W));
    buildBoardControls();
    bar.setAttribute('aria-valuemax', LENGTH.toFixed(3));
    startedAt = clamp(hashTime() ?? 0);
    wanted = startedAt;
    await picturesOf(boardAt(frameAt(startedAt)));
    layout();
    new ResizeObserver(() => {
      if (layout()) render();
    }).observe(stage);
    window.addEventListener('resize', () => {
      if (layout()) render();
    });
    // A moment named in the address is what the viewer asked for.
    if (hashTime() === null) offerPlace();
    seek(startedAt);
    await afterPaint();
    await afterParse();
    loadSound();
    if (playWhenLoaded) {
      playWhenLoaded = false;
      play();
    }
    await Promise.all(data.pictures.map((_, k) => pictureImage(k).decoded));
    picturesReady = true;
    // What was drawn with a picture's stand-in is drawn again.
    shown = null;
    render();
    restartBuilder();
    document.documentElement.dataset.player = 'ready';
  }

  start();
})();
