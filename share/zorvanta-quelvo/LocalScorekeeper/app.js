// The local scorekeeper page: it reads the saved game through the store's "snapshot" message
// and sends every change as a "command", which the store runs through the scoring rules and
// saves on this computer. The page keeps nothing itself; after each answer it reads the game
// again.
(() => {
  'use strict';

  // The points a play may be worth, and what a period is called, per sport.
  const SPORTS = {
    volleyball: { points: [1], period: 'Set' },
    water_polo: { points: [1], period: 'Period' },
    basketball: { points: [1, 2, 3], period: 'Quarter' },
    soccer: { points: [1], period: 'Half' },
    field_hockey: { points: [1], period: 'Quarter' },
    football: { points: [1, 2, 3, 6], period: 'Quarter' },
    flag_football: { points: [1, 2, 3, 6], period: 'Quarter' },
    baseball: { points: [1], period: 'Inning' },
    softball: { points: [1], period: 'Inning' },
    lacrosse: { points: [1], period: 'Quarter' }
  };
  const FINAL_PERIOD = 99;
  const LAST_PERIOD = 30;

  const handlers = window.webkit && window.webkit.messageHandlers;
  const store = handlers && handlers.zorvantaQuelvoLocalStore;
  const route = /^#\/game\/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\/scorekeeper$/
    .exec(location.hash);
  const gameId = route ? route[1] : null;

  let saved = null;
  let busy = false;

  const element = (id) => document.getElementById(id);

  function sportOf(game) {
    const key = String(game.sport || '').trim().toLowerCase().replace(/ /g, '_');
    return SPORTS[key] || { points: [1], period: 'Period' };
  }

  function showError(text) {
    element('error').textContent = text;
    element('error').hidden = !text;
  }

  function failureText(failure) {
    return (failure && failure.message) || String(failure);
  }

  function periodOf(game) {
    return game.current_period || 1;
  }

  function periodText(game) {
    if (game.status === 'completed') return 'Final';
    const text = sportOf(game).period + ' ' + periodOf(game);
    const wins = game.period_wins;
    return wins ? text + ' · Sets ' + wins.team + '–' + wins.opponent : text;
  }

  // A game of sets shows the points of the set under way; its totals are the sets won.
  function shownScores(game) {
    if (sportOf(game).period !== 'Set') return [game.team_score || 0, game.opponent_score || 0];
    const current = periodOf(game) === FINAL_PERIOD ? 1 : periodOf(game);
    const pair = (game.period_scores || {})[String(current)] || { team: 0, opponent: 0 };
    return [pair.team, pair.opponent];
  }

  function pointButtons(team, game) {
    const row = element(team).querySelector('.points');
    row.replaceChildren();
    sportOf(game).points.forEach((points) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = '+' + points;
      button.dataset.team = team;
      button.dataset.points = String(points);
      button.setAttribute('aria-label', (team === 'home' ? 'Home' : 'Away') + ' +' + points);
      button.addEventListener('click', () => send('add-play', { team, points }));
      row.append(button);
    });
  }

  function render() {
    const ready = saved !== null && !busy;
    document.querySelectorAll('button').forEach((button) => { button.disabled = !ready; });
    if (!saved) return;
    const game = saved.game || {};
    element('title').textContent = game.title || 'Local game';
    element('home').querySelector('.name').textContent = (game.team && game.team.name) || 'Home';
    element('away').querySelector('.name').textContent = game.opponent || 'Away';
    const [home, away] = shownScores(game);
    element('home').querySelector('.score').textContent = String(home);
    element('away').querySelector('.score').textContent = String(away);
    element('period').textContent = periodText(game);
    element('start').hidden = game.status === 'live' || game.status === 'completed';
    element('final').hidden = game.status === 'completed';
    const plays = element('plays');
    plays.replaceChildren();
    (saved.plays || []).slice().reverse().forEach((play) => {
      const item = document.createElement('li');
      const team = play.team === 'home' ? (game.team && game.team.name) || 'Home'
        : game.opponent || 'Away';
      item.textContent = team + ' +' + play.points + ' · ' + sportOf(game).period + ' ' +
        play.period;
      plays.append(item);
    });
    if (busy) return;
    element('status').textContent = 'Saved on this computer · revision ' + saved.revision;
  }

  async function refresh() {
    saved = await store.postMessage({ operation: 'snapshot', gameId });
    if (saved.game && !busy) {
      pointButtons('home', saved.game);
      pointButtons('away', saved.game);
    }
    render();
  }

  async function send(action, payload) {
    if (busy || !saved) return;
    busy = true;
    element('status').textContent = 'Saving…';
    render();
    try {
      await store.postMessage({
        operation: 'command',
        command: { gameId, requestId: crypto.randomUUID(), action, payload },
        expectedRevision: saved.revision
      });
      showError('');
    } catch (failure) {
      showError(failureText(failure));
    }
    busy = false;
    try {
      await refresh();
    } catch (failure) {
      showError(failureText(failure));
      render();
    }
  }

  function changePeriod(step) {
    if (!saved) return;
    const next = periodOf(saved.game) + step;
    if (next < 1 || next > LAST_PERIOD || saved.game.current_period === FINAL_PERIOD) return;
    send('stage-change', { period: next });
  }

  function undo() {
    const plays = (saved && saved.plays) || [];
    if (plays.length) send('delete-play', { playId: plays[plays.length - 1].id });
  }

  function start() {
    element('period-down').addEventListener('click', () => changePeriod(-1));
    element('period-up').addEventListener('click', () => changePeriod(1));
    element('start').addEventListener('click', () => send('stage-change', { status: 'live' }));
    element('final').addEventListener('click', () => send('stage-change', { status: 'completed' }));
    element('undo').addEventListener('click', undo);
    render();
    if (!store || !gameId || !window.zorvantaQuelvoLocal) {
      element('status').textContent = 'Open the local scorekeeper from Quelvo.';
      return;
    }
    refresh().catch((failure) => {
      element('status').textContent = 'The saved game could not be opened.';
      showError(failureText(failure));
    });
  }

  start();
})();
