import { createPinia } from 'pinia';
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate';
import { createApp } from 'vue';
import App from './App.vue';
import { createAppRouter } from './foundation/router';
import { windowDragDirective } from './foundation/window-drag';

const pinia = createPinia();
pinia.use(piniaPluginPersistedstate);

createApp(App).use(pinia).use(createAppRouter()).directive('window-drag', windowDragDirective).mount('#app');
