// The trend: the variables of the observe menu read from the device at the
// dynamic interval, one chart each (their scales differ by orders of
// magnitude), pausable, and exported as CSV.
import {el, replace} from './dom.js';
import {withUnit} from './menus.js';

const MAX_POINTS = 3600;

async function loadChartLibrary() {
  try {
    if (!document.querySelector('link[data-vendor="uplot"]')) {
      document.head.append(el('link', {rel: 'stylesheet', href: '/vendor/uPlot.min.css', dataset: {vendor: 'uplot'}}));
    }
    return (await import('/vendor/uPlot.esm.js')).default;
  } catch {
    return null;  // built without npm: the values show as a table only
  }
}

function seconds(time) {
  if (typeof time === 'number') return time > 1e12 ? time / 1000 : time;
  const parsed = Date.parse(time);
  return Number.isNaN(parsed) ? Date.now() / 1000 : parsed / 1000;
}

// The unit of a value as people read it ("36.250000 m³/h"), where the API gives none apart.
function unitOf(shown) {
  return /^[-+]?[\d.]+(?:[eE][-+]?\d+)?\s+(\S.*)$/.exec(String(shown ?? ''))?.[1] ?? '';
}

function csvCell(text) {
  const value = String(text ?? '');
  return /[",\n;]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

export function trendView(app, menuName) {
  const {t} = app;
  const heading = el('h1', {id: 'trend-title'}, app.labels.get(menuName) ?? menuName);
  const count = el('span', {id: 'trend-count', class: 'hint', 'aria-live': 'off'}, t('points', 0));
  const pause = el('button', {type: 'button', id: 'trend-pause', 'aria-pressed': 'false', onclick: togglePause}, t('pause'));
  const csv = el('a', {class: 'button', id: 'trend-csv', href: '#', download: 'trend.csv', onclick: exportCsv}, t('exportCsv'));
  const charts = el('div', {class: 'charts'});
  const latest = el('tbody');
  const node = el('section', {class: 'trend-view', 'aria-labelledby': 'trend-title'},
    heading,
    el('div', {class: 'toolbar'}, pause, csv, count),
    charts,
    el('table', {class: 'latest'},
      el('caption', {}, t('latestValues')),
      el('thead', {}, el('tr', {}, el('th', {scope: 'col'}, t('variable')), el('th', {scope: 'col'}, t('value')))),
      latest));
  let variables = [];
  let times = [];
  let series = [];
  let plots = [];
  let paused = false;
  let disposed = false;
  let csvUrl = null;
  let resize = null;

  function togglePause() {
    paused = !paused;
    pause.textContent = paused ? t('resume') : t('pause');
    pause.setAttribute('aria-pressed', String(paused));
  }

  function exportCsv() {
    const lines = [['time', ...variables.map((v) => withUnit(v.label, v.unit ? `(${v.unit})` : ''))].map(csvCell).join(',')];
    times.forEach((time, index) => {
      lines.push([new Date(time * 1000).toISOString(), ...series.map((values) => values[index] ?? '')].map(csvCell).join(','));
    });
    if (csvUrl) URL.revokeObjectURL(csvUrl);
    csvUrl = URL.createObjectURL(new Blob([`${lines.join('\n')}\n`], {type: 'text/csv'}));
    csv.href = csvUrl;  // the link's own action downloads it
  }

  async function setUp() {
    let menu;
    try {
      menu = await app.api.get('/menu', {name: menuName});
    } catch (error) {
      app.reportError(error);
      return;
    }
    if (disposed) return;
    heading.textContent = menu.label ?? menuName;
    app.setTitle(menu.label ?? menuName);
    variables = (menu.entries ?? []).filter((e) => e.kind === 'variable' && !e.hidden)
      .map((e) => ({name: e.name, label: e.label ?? e.name, unit: ''}));
    series = variables.map(() => []);
    const uPlot = await loadChartLibrary();
    if (disposed) return;
    if (uPlot) {
      plots = variables.map((variable) => {
        const figure = el('figure', {class: 'chart', dataset: {name: variable.name}},
          el('figcaption', {}, variable.label));
        charts.append(figure);
        return {figure, variable, plot: null, uPlot};
      });
      resize = new ResizeObserver(() => {
        for (const p of plots) p.plot?.setSize({width: chartWidth(p.figure), height: 180});
      });
      resize.observe(charts);
    }
    sample();
  }

  function chartWidth(figure) {
    return Math.max(200, Math.floor(figure.clientWidth || charts.clientWidth || 600) - 8);
  }

  function draw() {
    plots.forEach((p, index) => {
      const data = [times, series[index]];
      if (!p.plot) {
        const unit = p.variable.unit;
        p.plot = new p.uPlot({
          width: chartWidth(p.figure),
          height: 180,
          legend: {show: false},
          scales: {x: {time: true}},
          axes: [{}, {label: unit, size: 70}],
          series: [{}, {label: p.variable.label, stroke: `hsl(${(index * 67 + 200) % 360} 70% 40%)`, width: 2,
            points: {show: true, size: 5}}],
        }, data, p.figure);
      } else {
        p.plot.setData(data);
      }
    });
  }

  async function sample() {
    if (paused || disposed || !variables.length || !app.state?.connected) return;
    let reply;
    try {
      reply = await app.api.get('/values', {names: variables.map((v) => v.name).join(',')});
    } catch {
      return;  // busy or disconnected: the header says which; the next interval tries again
    }
    if (disposed) return;
    times.push(seconds(reply.time));
    variables.forEach((variable, index) => {
      const value = reply.values?.[variable.name];
      variable.unit = value?.unit || unitOf(value?.shown) || variable.unit;
      series[index].push(typeof value?.value === 'number' ? value.value : null);
    });
    if (times.length > MAX_POINTS) {
      times = times.slice(-MAX_POINTS);
      series = series.map((values) => values.slice(-MAX_POINTS));
    }
    replace(latest, variables.map((variable) => {
      const value = reply.values?.[variable.name];
      return el('tr', {}, el('th', {scope: 'row'}, variable.label),
        el('td', {dataset: {name: variable.name}}, value ? withUnit(value.shown, value.unit) : '—'));
    }));
    count.textContent = t('points', times.length);
    node.dataset.points = String(times.length);
    draw();
  }

  setUp();
  const cancel = app.repeat('dynamic', sample);
  return {
    node,
    dispose() {
      disposed = true;
      cancel();
      resize?.disconnect();
      plots.forEach((p) => p.plot?.destroy());
      if (csvUrl) URL.revokeObjectURL(csvUrl);
    },
  };
}
