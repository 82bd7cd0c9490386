// A once-a-second countdown from max(1, seconds) to 0, stopped with its scope.
import { onScopeDispose, ref } from 'vue';

export function useCountdown() {
  const seconds = ref(0);
  let timer: ReturnType<typeof setInterval> | null = null;

  function stop(): void {
    if (timer !== null) clearInterval(timer);
    timer = null;
    seconds.value = 0;
  }

  function start(from: number): void {
    stop();
    seconds.value = Math.max(1, Math.floor(from));
    timer = setInterval(() => {
      seconds.value = Math.max(0, seconds.value - 1);
      if (seconds.value === 0) stop();
    }, 1000);
  }

  onScopeDispose(stop);
  return { seconds, start, stop };
}
